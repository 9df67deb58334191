/*
 * Checks three cookie-merging routines and their helpers against one shared table. Each merge
 * takes the stored jar and the received cookie text by pointer, rewrites both, and returns the new
 * jar. Each MergeCase row gives the jar expected from each routine and one rewritten received text
 * that all three must produce. The helpers split an item into name and value, look names up in a
 * TextArray, and drop repeated items from joined text.
 */
#include "web/cookie_jar.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "text/text_array.h"
#include "web/cookie_jar_b.h"
#include "web/cookie_jar_winhttp.h"

namespace lilan {
namespace {

// jar and received are the inputs. The three *_jar fields are what each routine must leave in the
// jar and return, and received_out is what the received text must become. The WinHTTP form ends
// every item with ; and no space, while the others join items with a semicolon and a space.
struct MergeCase {
  const char* what;
  std::string_view jar;
  std::string_view received;
  std::string_view winhttp_jar;
  std::string_view wininet_jar;
  std::string_view wininet_b_jar;
  std::string_view received_out;
};

// In the first row the WinInet routine puts the received b=20 and d=4 first and then the stored
// c=3, which was not received. It drops a, because a came as a deletion, and leaves out the
// repeated d=4. The _b routine keeps that repeat. WinHTTP keeps the stored order, replaces b,
// removes a and appends d.
const MergeCase kMergeCases[] = {
    {"worked example", "a=1; b=2; c=3", "b=20; d=4; a=deleted; d=4", "b=20;c=3;d=4;",
     "b=20; d=4; c=3", "b=20; d=4; d=4; c=3", "b=20;d=4;a=deleted;d=4"},
    {"nothing received", "a=1; b=deleted; x; a=9", "", "a=1;b=deleted;x;a=9", "a=1; x", "a=1; x",
     ""},
    {"two received values of one name", "", "d=4; d=5", "d=5;", "d=4; d=5", "d=4; d=5", "d=4;d=5"},
    {"a value in capitals is not a deletion", "", "a=DELETED", "a=DELETED;", "a=DELETED",
     "a=DELETED", "a=DELETED"},
    {"spaces inside a value go", "", "q=hello world", "q=helloworld;", "q=helloworld",
     "q=helloworld", "q=helloworld"},
    {"full-width spaces go too", "", "q=hello\xA1\xA1world", "q=helloworld;", "q=helloworld",
     "q=helloworld", "q=helloworld"},
    {"an item without =", "", "x", "", "x", "x", "x"},
    {"an empty value", "", "n=", "", "n=", "n=", "n="},
    {"a received empty value replaces a stored one", "a=1", "a=", "", "a=", "a=", "a="},
    {"both empty", "", "", "", "", "", ""},
    {"an empty received item", "", "a=1; ; b=2", "a=1;b=2;", "a=1; ; b=2", "a=1; ; b=2",
     "a=1;;b=2"},
    {"several empty received items", "", "a=1; ; ; b=2", "a=1;b=2;", "a=1; ; b=2", "a=1; ; ; b=2",
     "a=1;;;b=2"},
    {"two stored items of a name not received", "a=1; a=2", "z=9", "a=1;a=2;z=9;", "z=9; a=1",
     "z=9; a=1", "z=9"},
    {"received spaces go when the jar stays", "a=1", "a = 1", "a=1;", "a=1", "a=1", "a=1"},
    {"a received deletion removes the stored cookie", "s=1; t=2", "s=deleted", "t=2;", "t=2", "t=2",
     "s=deleted"},
    {"received items holding a line break stay out", "a=1", "b=2\rX-Injected: yes; a=9\nX: y; c=3",
     "a=1;c=3;", "c=3; a=1", "c=3; a=1", "b=2\rX-Injected:yes;a=9\nX:y;c=3"},
    {"a jar written by either format is read", "a=1;b=2;", "", "a=1;b=2;", "a=1; b=2", "a=1; b=2",
     ""},
};

using Merge = GbkText (*)(GbkText*, GbkText*);

// Fresh copies give each routine the same inputs. The returned jar must equal the one written
// back, and the received text comes back with its spaces removed.
void expect_merge(Merge merge, const MergeCase& c, std::string_view expected_jar) {
  GbkText jar(c.jar);
  GbkText received(c.received);
  const GbkText returned = merge(&jar, &received);
  EXPECT_EQ(jar, expected_jar) << c.what;
  EXPECT_EQ(returned, expected_jar) << c.what;
  EXPECT_EQ(received, c.received_out) << c.what;
}

TEST(MergeCookies, ReceivedItemsFirstRepeatsLeftOut) {
  for (const auto& c : kMergeCases) expect_merge(merge_cookies, c, c.wininet_jar);
}

TEST(MergeCookiesB, ReceivedItemsFirstRepeatsKept) {
  for (const auto& c : kMergeCases) expect_merge(merge_cookies_b, c, c.wininet_b_jar);
}

TEST(MergeCookiesWinHttp, StoredItemsFirstLastValueWins) {
  for (const auto& c : kMergeCases) expect_merge(merge_cookies_winhttp, c, c.winhttp_jar);
}

// A null pointer is taken as empty text, so a jar with nothing received is returned unchanged.
TEST(MergeCookies, OmittedArgumentsAreTakenAsEmpty) {
  GbkText jar = "a=1";
  EXPECT_EQ(merge_cookies(&jar, nullptr), "a=1");
  EXPECT_EQ(merge_cookies_b(nullptr, nullptr), "");
  EXPECT_EQ(merge_cookies_winhttp(nullptr, nullptr), "");
}

struct ItemCase {
  std::string_view item;
  std::string_view name;
  std::string_view value;
};

// The name is the trimmed text before the first =. The value is everything after it, untrimmed,
// and it is empty when there is no =. The three name helpers must agree on every row.
const ItemCase kItemCases[] = {
    {"a=1", "a", "1"},     {" a =1", "a", "1"}, {"a= 1 ", "a", " 1 "},
    {"a=b=c", "a", "b=c"}, {"x", "x", ""},      {" x ", "x", ""},
    {"=v", "", "v"},       {"", "", ""},        {"Name=", "Name", ""},
};

TEST(CookieName, IsTheTrimmedTextBeforeTheFirstEquals) {
  for (const auto& c : kItemCases) {
    EXPECT_EQ(cookie_name(c.item), c.name) << c.item;
    EXPECT_EQ(cookie_name_b(c.item), c.name) << c.item;
    EXPECT_EQ(cookie_name_winhttp(c.item), c.name) << c.item;
    EXPECT_EQ(cookie_value(c.item), c.value) << c.item;
  }
}

// Appends items in order, so positions match the list.
TextArray array_of(std::initializer_list<std::string_view> items) {
  TextArray array;
  for (auto item : items) array.append(item);
  return array;
}

// The trimmed name is compared exactly, so " B =2" matches B but not b. An empty name matches
// nothing.
TEST(CookieNamePresent, ComparesNamesExactly) {
  const TextArray items = array_of({"a=1", " B =2", "c"});
  for (auto present : {cookie_name_present, cookie_name_present_b}) {
    EXPECT_TRUE(present(items, "a"));
    EXPECT_TRUE(present(items, "B"));
    EXPECT_TRUE(present(items, "c"));
    EXPECT_FALSE(present(items, "b"));
    EXPECT_FALSE(present(items, ""));
    EXPECT_FALSE(present(TextArray{}, "a"));
  }
}

// Positions are 1-based and -1 means not found. An empty element still counts, so "" is found at
// 2.
TEST(FindTextInArray, GivesTheFirstEqualElement) {
  const TextArray items = array_of({"a", "", "b", "a"});
  EXPECT_EQ(find_text_in_array(items, "a"), 1);
  EXPECT_EQ(find_text_in_array(items, ""), 2);
  EXPECT_EQ(find_text_in_array(items, "b"), 3);
  EXPECT_EQ(find_text_in_array(items, "A"), -1);
  EXPECT_EQ(find_text_in_array(TextArray{}, ""), -1);
}

// Splits on the given separator, keeps the first occurrence of each item in order and rejoins.
// Comparison is case-sensitive, so A and a both stay.
TEST(DedupeJoinedItems, LeavesOutRepeatedItems) {
  EXPECT_EQ(dedupe_joined_items("a; b; a; c; b", "; "), "a; b; c");
  EXPECT_EQ(dedupe_joined_items("a=1;a=2;a=1", ";"), "a=1;a=2");
  EXPECT_EQ(dedupe_joined_items("", "; "), "");
  EXPECT_EQ(dedupe_joined_items("A; a", "; "), "A; a");
}

}  // namespace
}  // namespace lilan
