/*
 * Tests the bridge functions that create components by name, share and release them, call their
 * members and convert the results. A probe component counts its live instances, so tests can see
 * sharing and release. The fixture registers the probe factory under "Test.Probe" before each test
 * and puts the earlier factory back afterwards. Each test fills holders with com_object_create and
 * then checks one of these: reference counts through the alive count, result conversion through
 * the typed call helpers, or empty and zero results from failed calls.
 */
#include "platform/com/com_bridge.h"

#include <gtest/gtest.h>

#include "platform/com/com_registry.h"
#include "support/gbk.h"

namespace lilan::platform {
namespace {

// A component that answers every member with the value of its property "Value" and counts
// how many of it are alive, so that sharing and releasing show.
class Probe : public ComComponent, public std::enable_shared_from_this<Probe> {
 public:
  // Constructions minus destructions. It is never reset, so each test's count assumes every
  // earlier test released all its probes.
  static inline int alive = 0;
  Probe() { ++alive; }
  ~Probe() override { --alive; }

  std::optional<Variant> get_property(std::string_view name,
                                      std::span<const Variant> args) override {
    // "Value" with no arguments returns the stored variant. "Item" with one argument echoes it,
    // which tests indexed property reads. Anything else returns nullopt, which callers see as an
    // empty result.
    if (member_name_is(name, "Value") && args.empty()) return value_;
    if (member_name_is(name, "Item") && args.size() == 1) return args[0];
    return std::nullopt;
  }
  // Only "Value" is writable. Returning false is what makes com_set_property report failure for
  // other names such as "Missing".
  bool set_property(std::string_view name, const Variant& value) override {
    if (!member_name_is(name, "Value")) return false;
    value_ = value;
    return true;
  }
  std::optional<Variant> call(std::string_view name, std::span<const Variant> args) override {
    if (member_name_is(name, "Echo") && args.size() == 1) return args[0];
    // Wrapping shared_from_this gives the caller a second owner of this same probe, not a new one.
    // It works because the factory always makes probes with make_shared.
    if (member_name_is(name, "Self")) return Variant(ComObject(shared_from_this()));
    return std::nullopt;
  }

 private:
  Variant value_;
};

class ComBridge : public testing::Test {
 protected:
  void SetUp() override {
    // com_register_component returns the factory that was replaced, kept here so TearDown can
    // restore it.
    previous_ = com_register_component("Test.Probe", [] { return std::make_shared<Probe>(); });
  }
  void TearDown() override { com_register_component("Test.Probe", previous_); }

 private:
  ComFactory previous_;
};

TEST_F(ComBridge, CreatesByProgIdInAnyCase) {
  ComObject object;
  // The mixed-case name "test.PROBE" still finds "Test.Probe", so the name lookup ignores case.
  EXPECT_TRUE(com_object_create(object, "test.PROBE"));
  EXPECT_FALSE(com_object_is_empty(object));
  EXPECT_EQ(Probe::alive, 1);
}

TEST_F(ComBridge, FailedCreationLeavesTheHolderAsItWas) {
  ComObject object;
  ASSERT_TRUE(com_object_create(object, "Test.Probe"));
  com_set_property(object, "Value", 7);
  // Creation under an unknown name must leave the existing probe in the holder, so its Value of 7
  // is still readable.
  EXPECT_FALSE(com_object_create(object, "No.Such.Component"));
  EXPECT_EQ(com_get_number_property(object, "Value"), 7);
}

TEST_F(ComBridge, CreationReleasesThePreviousComponent) {
  ComObject object;
  ASSERT_TRUE(com_object_create(object, "Test.Probe"));
  // Creating again into the same holder releases the first probe, so only one stays alive.
  ASSERT_TRUE(com_object_create(object, "Test.Probe"));
  EXPECT_EQ(Probe::alive, 1);
}

TEST_F(ComBridge, CopySharesTheComponentAndClearDropsOneReference) {
  ComObject source;
  ASSERT_TRUE(com_object_create(source, "Test.Probe"));
  ComObject copy;
  com_object_copy(copy, source);
  com_set_property(copy, "Value", "x");
  EXPECT_EQ(com_get_text_property(source, "Value"), "x");
  com_object_clear(source);
  EXPECT_TRUE(com_object_is_empty(source));
  EXPECT_EQ(Probe::alive, 1);
  com_object_clear(copy);
  // A second clear on an already empty holder changes nothing and does not drop the count below
  // zero.
  com_object_clear(copy);
  EXPECT_EQ(Probe::alive, 0);
}

TEST_F(ComBridge, ResultsConvertByKind) {
  ComObject object;
  ASSERT_TRUE(com_object_create(object, "Test.Probe"));
  const std::string chinese = test::gbk("中文");
  EXPECT_EQ(com_call_text(object, "Echo", chinese), chinese);
  EXPECT_EQ(com_call_text(object, "Echo", 2.5), "2.5");
  // A true boolean converts to the variant text "-1", not "true" or "1".
  EXPECT_EQ(com_call_text(object, "Echo", true), "-1");
  EXPECT_EQ(com_call_number(object, "Echo", "42"), 42);
  EXPECT_TRUE(com_call_bool(object, "Echo", 1));
  // "no" does not convert to a boolean, so the helper gives false.
  EXPECT_FALSE(com_call_bool(object, "Echo", "no"));
  EXPECT_EQ(com_call_variant(object, "Echo", ByteSet{1, 2}).kind(), Variant::Kind::Bytes);
  EXPECT_EQ(com_get_text_property(object, "Item", 3), "3");
  ComObject self = com_call_object(object, "Self");
  com_set_property(self, "Value", "shared");
  EXPECT_EQ(com_get_text_property(object, "Value"), "shared");
  // Echo returns a number here, and a non-object result gives an empty holder.
  EXPECT_TRUE(com_object_is_empty(com_call_object(object, "Echo", 1)));
}

TEST_F(ComBridge, FailuresGiveEmptyResults) {
  ComObject empty;
  EXPECT_FALSE(com_set_property(empty, "Value", 1));
  // Calling through an empty holder must simply do nothing. The result is discarded.
  com_call(empty, "Echo", 1);
  EXPECT_EQ(com_call_text(empty, "Echo", "x"), "");
  EXPECT_EQ(com_call_number(empty, "Echo", 1), 0);
  EXPECT_FALSE(com_call_bool(empty, "Echo", true));
  EXPECT_TRUE(com_call_variant(empty, "Echo", 1).is_empty());
  ComObject object;
  ASSERT_TRUE(com_object_create(object, "Test.Probe"));
  EXPECT_FALSE(com_set_property(object, "Missing", 1));
  EXPECT_EQ(com_call_text(object, "Missing"), "");
  EXPECT_EQ(com_get_number_property(object, "Missing"), 0);
  EXPECT_TRUE(com_object_is_empty(com_get_object_property(object, "Missing")));
  EXPECT_TRUE(com_get_variant_property(object, "Missing", 0).is_empty());
}

}  // namespace
}  // namespace lilan::platform
