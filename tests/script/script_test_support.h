// What the script tests share: a thread whose COM is initialised as the form runtime leaves it,
// a way to read a global of a document's engine, and taking the script components away.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/com/com_registry.h"
#include "platform/com_init.h"
#include "script/json_document.h"

namespace lilan::test {

// The form runtime keeps COM initialised on its thread, so the classes only move the count.
class ComThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (platform::com_init_count() == 0) {
      win32::CoInitialize(nullptr);
    }
  }
};

// The path language lets a test read the type of one of the engine's globals; the document
// becomes a string first, so that a null document cannot make the path fail.
inline std::string global_type(JsonDocument& document, const std::string& name) {
  document.assign("probe");
  return document.get_text("length;typeof " + name);
}

// Removes the script control under both its ProgIDs while it lives.
class WithoutScriptControl {
 public:
  WithoutScriptControl()
      : main_(platform::com_register_component("MSScriptControl.ScriptControl", {})),
        fallback_(platform::com_register_component("ScriptControl", {})) {}
  ~WithoutScriptControl() {
    platform::com_register_component("MSScriptControl.ScriptControl", main_);
    platform::com_register_component("ScriptControl", fallback_);
  }
  WithoutScriptControl(const WithoutScriptControl&) = delete;
  WithoutScriptControl& operator=(const WithoutScriptControl&) = delete;

 private:
  platform::ComFactory main_;
  platform::ComFactory fallback_;
};

}  // namespace lilan::test
