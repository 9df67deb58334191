/*
 * Tests hook_window, which puts a tray procedure in front of the icon's window and keeps its state
 * in window properties: the saved procedure, the callback message, the TaskbarCreated message and
 * the handler id. With a known handler, the icon's callback messages and TaskbarCreated go to the
 * handler alone and are answered 0. WM_DESTROY reaches the handler before the window, and other
 * messages go on to the saved procedure. remove puts the saved procedure back.
 */
#include "tray/tray_window_hook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/function_ids.h"
#include "platform/win32/window_messages.h"
#include "platform/win32/window_registry.h"
#include "tray/event_pointer.h"
#include "tray/tray_icon.h"
#include "tray/tray_test_support.h"

namespace lilan {
namespace {

using test::ReceivedMessage;
using test::RecordingWindow;

// A handler that records its five arguments and the moment it ran.
class RecordingHandler {
 public:
  // Registers a lambda that captures this and returns result. When order is given, the lambda
  // appends 'handler ' plus the first argument, so tests can see when it ran relative to other
  // code.
  explicit RecordingHandler(std::vector<std::string>* order = nullptr, std::int32_t result = 0)
      : id_(platform::register_event_handler([this, order, result](std::int32_t a, std::int32_t b,
                                                                   std::int32_t c, std::int32_t d,
                                                                   std::int32_t e) {
          calls.push_back({a, b, c, d, e});
          if (order != nullptr) order->push_back("handler " + std::to_string(a));
          return result;
        })) {}
  // Unregistering keeps later calls through the id away from a dead object. Copies are deleted
  // because the lambda points at this instance.
  ~RecordingHandler() { platform::unregister_event_handler(id_); }
  RecordingHandler(const RecordingHandler&) = delete;
  RecordingHandler& operator=(const RecordingHandler&) = delete;

  TrayEventHandler id() const { return id_; }
  std::vector<std::vector<std::int32_t>> calls;

 private:
  TrayEventHandler id_;
};

class TrayWindowHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tray.init();
    ASSERT_EQ(tray.add(window.handle()), 1);
    window.clear();  // the small-icon query of add
  }

  win32::LRESULT send(win32::UINT message, win32::WPARAM wparam = 0, win32::LPARAM lparam = 0) {
    return win32::SendMessageA(window.handle(), message, wparam, lparam);
  }
  win32::UINT taskbar_created() const {
    return static_cast<win32::UINT>(tray.taskbar_created_message());
  }

  // The last argument is what the window's own procedure returns, so a result of 77 shows that a
  // message reached it.
  RecordingWindow window{"LilanHooked", {}, 0, 77};
  TrayIcon tray;
};

TEST_F(TrayWindowHookTest, WithAHandlerTheIconsMessagesGoToItAlone) {
  RecordingHandler handler;
  tray.hook_window(handler.id());
  ASSERT_NE(tray.previous_window_proc(), 0);

  EXPECT_EQ(send(TRAY_CALLBACK_MESSAGE, TRAY_ICON_ID, win32::WM_LBUTTONUP), 0);
  EXPECT_EQ(send(TRAY_CALLBACK_MESSAGE, TRAY_ICON_ID, win32::WM_RBUTTONDOWN), 0);
  EXPECT_EQ(send(taskbar_created()), 0);
  // Each event arrives as the first of five arguments, with the rest 0. It is the mouse message
  // for callbacks and TRAY_EVENT_TASKBAR_CREATED for the broadcast.
  EXPECT_EQ(handler.calls, (std::vector<std::vector<std::int32_t>>{
                               {win32::WM_LBUTTONUP, 0, 0, 0, 0},
                               {win32::WM_RBUTTONDOWN, 0, 0, 0, 0},
                               {TRAY_EVENT_TASKBAR_CREATED, 0, 0, 0, 0},
                           }));
  EXPECT_TRUE(window.received().empty()) << "neither is passed on";

  EXPECT_EQ(send(0x0400, 5, 6), 77) << "other messages reach the window's procedure";
  EXPECT_EQ(window.received(), (std::vector<ReceivedMessage>{{window.handle(), 0x0400, 5, 6}}));
  EXPECT_EQ(handler.calls.size(), 3u);
}

TEST_F(TrayWindowHookTest, DestructionReachesTheHandlerFirstAndThenTheWindow) {
  std::vector<std::string> order;
  RecordingHandler handler(&order);
  // The watcher wraps the window's procedure and is installed before the hook, so the hook saves
  // the watcher and chains to it. The order then shows that the handler ran first.
  const win32::WNDPROC original = platform::window_procedure(window.handle());
  const win32::WNDPROC watcher = platform::register_window_procedure(
      [&order, original](win32::HWND hwnd, win32::UINT message, win32::WPARAM w, win32::LPARAM l) {
        if (message == win32::WM_DESTROY) order.push_back("window");
        return win32::CallWindowProcA(original, hwnd, message, w, l);
      });
  win32::SetWindowLongA(window.handle(), win32::GWL_WNDPROC, watcher);
  tray.hook_window(handler.id());

  platform::destroy_window(window.handle());
  // 1130 is the TRAY_EVENT_WINDOW_DESTROYED value the handler received as its first argument.
  EXPECT_EQ(order, (std::vector<std::string>{"handler 1130", "window"}));
  EXPECT_EQ(handler.calls.at(0),
            (std::vector<std::int32_t>{TRAY_EVENT_WINDOW_DESTROYED, 0, 0, 0, 0}));
  EXPECT_NE(tray.previous_window_proc(), 0) << "the hook stays until remove";
  EXPECT_EQ(tray.remove(), 1);
  // The watcher is unregistered only after remove, because remove puts the saved procedure, the
  // watcher, back.
  platform::unregister_window_procedure(watcher);
}

TEST_F(TrayWindowHookTest, WithoutAHandlerTheHookIsTransparent) {
  tray.hook_window();
  const std::vector<ReceivedMessage> sent = {
      {window.handle(), TRAY_CALLBACK_MESSAGE, TRAY_ICON_ID, win32::WM_LBUTTONDOWN},
      {window.handle(), taskbar_created(), 0, 0},
      {window.handle(), win32::WM_DESTROY, 0, 0},
      {window.handle(), 0x0401, 0xFFFFFFFF, -1},
  };
  // Every message, including the callback, TaskbarCreated and WM_DESTROY, gets the window's 77 and
  // arrives unchanged.
  for (const auto& m : sent) EXPECT_EQ(send(m.message, m.wparam, m.lparam), 77) << m.message;
  EXPECT_EQ(window.received(), sent);
  EXPECT_EQ(win32::GetPropA(window.handle(), TRAY_PROP_EVENT_HANDLER), 0);
}

TEST_F(TrayWindowHookTest, TheHookLivesInTheWindowsProperties) {
  RecordingHandler handler;
  const win32::WNDPROC before = platform::window_procedure(window.handle());
  tray.hook_window(handler.id());
  // The saved procedure is the one in place just before the hook. The properties carry it along
  // with both message numbers, 11685 being the callback message that the record also holds.
  EXPECT_EQ(tray.previous_window_proc(), before);
  EXPECT_EQ(win32::GetPropA(window.handle(), TRAY_PROP_WINDOW_PROC), before);
  EXPECT_EQ(win32::GetPropA(window.handle(), TRAY_PROP_CALLBACK_MESSAGE), 11685);
  EXPECT_EQ(win32::GetPropA(window.handle(), TRAY_PROP_TASKBAR_CREATED_MESSAGE),
            static_cast<std::int32_t>(win32::RegisterWindowMessageA("TaskbarCreated")));
  EXPECT_EQ(win32::GetPropA(window.handle(), TRAY_PROP_EVENT_HANDLER), handler.id());
  EXPECT_EQ(platform::window_procedure(window.handle()),
            platform::window_procedure_id(&tray_window_proc_entry));
}

TEST_F(TrayWindowHookTest, AnUnknownHandlerCallsNothing) {
  // No handler is registered under 0x7FFF0000. The tray's messages are still swallowed and
  // answered 0, while WM_DESTROY reaches the window.
  tray.hook_window(0x7FFF0000);
  EXPECT_EQ(send(TRAY_CALLBACK_MESSAGE, TRAY_ICON_ID, win32::WM_LBUTTONUP), 0);
  EXPECT_EQ(send(taskbar_created()), 0);
  EXPECT_TRUE(window.received().empty());
  EXPECT_EQ(send(win32::WM_DESTROY), 77) << "destruction is still passed on";
}

TEST_F(TrayWindowHookTest, RemoveUndoesTheHookAndLeavesThePropertiesBehind) {
  RecordingHandler handler;
  const win32::WNDPROC before = platform::window_procedure(window.handle());
  tray.hook_window(handler.id());
  EXPECT_EQ(tray.remove(), 1);
  EXPECT_EQ(tray.previous_window_proc(), 0);
  EXPECT_EQ(platform::window_procedure(window.handle()), before);

  // After remove the callback message goes straight to the window and gets 77.
  EXPECT_EQ(send(TRAY_CALLBACK_MESSAGE, TRAY_ICON_ID, win32::WM_LBUTTONUP), 77);
  EXPECT_TRUE(handler.calls.empty()) << "messages no longer pass through the hook";
  EXPECT_EQ(window.received().size(), 1u);
  EXPECT_EQ(win32::GetPropA(window.handle(), TRAY_PROP_EVENT_HANDLER), handler.id());
  EXPECT_EQ(win32::GetPropA(window.handle(), TRAY_PROP_WINDOW_PROC), before);

  // remove cleared the stored window, so hooking again has no window to change.
  tray.hook_window(handler.id());
  EXPECT_EQ(platform::window_procedure(window.handle()), before) << "no window after remove";
}

TEST_F(TrayWindowHookTest, HookingAgainKeepsTheProcedureFromBeforeTheFirstHook) {
  RecordingHandler first;
  RecordingHandler second;
  const win32::WNDPROC before = platform::window_procedure(window.handle());
  tray.hook_window(first.id());
  // Hooking twice keeps the first saved procedure; saving the hook itself would send messages
  // through it a second time.
  tray.hook_window(second.id());
  EXPECT_EQ(tray.previous_window_proc(), before);

  EXPECT_EQ(send(0x0402), 77);
  EXPECT_EQ(window.received().size(), 1u) << "reached once, not through the hook again";
  send(TRAY_CALLBACK_MESSAGE, TRAY_ICON_ID, win32::WM_LBUTTONDBLCLK);
  EXPECT_TRUE(first.calls.empty());
  EXPECT_EQ(second.calls.size(), 1u) << "the handler is replaced";

  // A second TrayIcon hooks the window while the first hook is in place, yet its saved procedure
  // is still the original one.
  TrayIcon other;  // a second icon on the same window
  other.add(window.handle());
  other.hook_window();
  EXPECT_EQ(other.previous_window_proc(), before);
  tray.remove();
  // Removing the first icon restores the original procedure even though the second icon hooked the
  // window later.
  EXPECT_EQ(platform::window_procedure(window.handle()), before);
}

TEST(TrayWindowHookBeforeAddTest, ChangesNothing) {
  RecordingWindow window("LilanNeverAdded");
  RecordingHandler handler;
  TrayIcon tray;
  // Before add the TrayIcon has no window, so hook_window sets no property and leaves the window's
  // procedure alone.
  tray.hook_window(handler.id());
  EXPECT_EQ(tray.previous_window_proc(), 0);
  for (const char* property : {TRAY_PROP_WINDOW_PROC, TRAY_PROP_CALLBACK_MESSAGE,
                               TRAY_PROP_TASKBAR_CREATED_MESSAGE, TRAY_PROP_EVENT_HANDLER}) {
    EXPECT_EQ(win32::GetPropA(window.handle(), property), 0) << property;
  }
  EXPECT_EQ(platform::window_procedure(window.handle()), window.procedure());
}

TEST(EventPointerTest, PassesFiveValuesWithZerosForTheOmittedOnes) {
  RecordingHandler handler(nullptr, 42);
  // Omitted arguments pass as 0, and {} gives 0 for the first. jump_to_event_pointer passes all
  // five, and each call returns the handler's 42.
  EXPECT_EQ(invoke_event_pointer(handler.id(), 7), 42);
  EXPECT_EQ(invoke_event_pointer(handler.id(), 1, 2, 3, 4, 5), 42);
  EXPECT_EQ(invoke_event_pointer(handler.id(), {}, -2), 42);
  EXPECT_EQ(jump_to_event_pointer(handler.id(), -1, 0, 0, 0, 9), 42);
  EXPECT_EQ(handler.calls,
            (std::vector<std::vector<std::int32_t>>{
                {7, 0, 0, 0, 0}, {1, 2, 3, 4, 5}, {0, -2, 0, 0, 0}, {-1, 0, 0, 0, 9}}));
  // Ids with no registered handler, including 0, -1 and the id after this one, return 0 without
  // calling anything.
  for (const TrayEventHandler unknown : {0, 1, handler.id() + 1, -1}) {
    EXPECT_EQ(invoke_event_pointer(unknown, 1), 0) << unknown;
  }
  EXPECT_EQ(handler.calls.size(), 4u);
}

}  // namespace
}  // namespace lilan
