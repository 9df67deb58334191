/*
 * Keeps every window in a handle table keyed by its 32-bit handle, alongside a list of top-level
 * windows and each parent's list of children, both in creation order. Every lookup goes through
 * find, so a handle of 0 or of a destroyed window reads as no window. destroy_window first sends
 * WM_DESTROY down the tree and only then removes the tree, children before parents, so procedures
 * still see their windows while they run. Class and property names are stored lowercased so that
 * they compare without ASCII case.
 */
#include "platform/win32/window_registry.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/ascii_text.h"
#include "platform/win32/function_ids.h"
#include "platform/win32/handle_table.h"
#include "platform/win32/window_messages.h"

namespace lilan::platform {

namespace {

struct Window {
  std::string class_name;  // in lower case: class names ignore case
  win32::HWND parent = 0;
  std::vector<win32::HWND> children;  // in the order they were created
  win32::RECT client;
  win32::WNDPROC procedure = 0;
  std::map<std::string, std::int32_t> properties;  // by lower-case name
  win32::HICON small_icon = 0;
};

struct Registry {
  HandleTable<Window> windows{0x00100000};
  std::vector<win32::HWND> top_level;  // in the order they were created
};

Registry& registry() {
  static Registry instance;
  return instance;
}

Window* find(win32::HWND handle) {
  // Handle 0 is caught here, so the table is never asked for it.
  return handle == 0 ? nullptr : registry().windows.find(static_cast<std::uint32_t>(handle));
}

// The top-level list for a parent of 0, the parent's children otherwise; nullptr when the
// parent is no window.
const std::vector<win32::HWND>* siblings(win32::HWND parent) {
  if (parent == 0) return &registry().top_level;
  const Window* window = find(parent);
  return window == nullptr ? nullptr : &window->children;
}

void forget(win32::HWND handle) {
  const Window* window = find(handle);
  if (window == nullptr) return;
  // A parent of 0 means the window is on the top-level list; otherwise it sits in its parent's
  // children, and forget_tree removes children before their parent, so the parent is still
  // registered at this point.
  auto& list = window->parent == 0 ? registry().top_level : find(window->parent)->children;
  std::erase(list, handle);
  registry().windows.remove(static_cast<std::uint32_t>(handle));
}

// WM_DESTROY reaches the window first, then its children; a procedure may destroy windows
// itself meanwhile, so every step looks its window up again.
void send_destroy(win32::HWND handle) {
  win32::SendMessageA(handle, win32::WM_DESTROY, 0, 0);
  const Window* window = find(handle);
  if (window == nullptr) return;
  // Copied because a procedure called for a child may destroy windows and change this list while
  // the loop runs.
  const std::vector<win32::HWND> children = window->children;
  for (const win32::HWND child : children) send_destroy(child);
}

void forget_tree(win32::HWND handle) {
  const Window* window = find(handle);
  if (window == nullptr) return;
  // Copied because forgetting each child erases it from this same list.
  const std::vector<win32::HWND> children = window->children;
  for (const win32::HWND child : children) forget_tree(child);
  forget(handle);
}

}  // namespace

win32::HWND create_window(std::string_view class_name, const win32::RECT& client_rect,
                          win32::WNDPROC procedure, win32::HWND parent) {
  // Checked before adding, so a bad parent leaves no record in the table.
  if (parent != 0 && find(parent) == nullptr) return 0;
  Window window;
  window.class_name = ascii_lowercase(class_name);
  window.parent = parent;
  window.client = client_rect;
  // A window is never stored with procedure 0, and SetWindowLongA refuses 0, so window_procedure
  // gives 0 only when there is no window.
  window.procedure = procedure != 0 ? procedure : default_window_procedure();
  const auto handle = static_cast<win32::HWND>(registry().windows.add(std::move(window)));
  // A handle of 0 from the table is reported as failure and is linked into no list.
  if (handle == 0) return 0;
  if (parent == 0) {
    registry().top_level.push_back(handle);
  } else {
    find(parent)->children.push_back(handle);
  }
  return handle;
}

bool destroy_window(win32::HWND window) {
  if (find(window) == nullptr) return false;
  // Every WM_DESTROY goes out while the whole tree is still registered; forget_tree then removes
  // whatever the procedures have not already destroyed.
  send_destroy(window);
  forget_tree(window);
  return true;
}

bool set_client_rect(win32::HWND window, const win32::RECT& client_rect) {
  Window* found = find(window);
  if (found == nullptr) return false;
  found->client = client_rect;
  return true;
}

bool set_window_small_icon(win32::HWND window, win32::HICON icon) {
  Window* found = find(window);
  if (found == nullptr) return false;
  found->small_icon = icon;
  return true;
}

win32::WNDPROC window_procedure(win32::HWND window) {
  const Window* found = find(window);
  return found == nullptr ? 0 : found->procedure;
}

win32::WNDPROC default_window_procedure() { return window_procedure_id(&win32::DefWindowProcA); }

}  // namespace lilan::platform

namespace lilan::win32 {

using platform::ascii_lowercase;
using platform::find;

BOOL IsWindow(HWND window) { return find(window) != nullptr ? 1 : 0; }

HWND FindWindowA(const char* class_name, const char* window_name) {
  return FindWindowExA(0, 0, class_name, window_name);
}

HWND FindWindowExA(HWND parent, HWND child_after, const char* class_name, const char* window_name) {
  const std::vector<HWND>* list = platform::siblings(parent);
  // Titles are not stored, so any non-null window name matches nothing.
  if (list == nullptr || class_name == nullptr || window_name != nullptr) return 0;
  auto it = list->begin();
  if (child_after != 0) {
    it = std::find(list->begin(), list->end(), child_after);
    if (it == list->end()) return 0;
    // The search starts after child_after; a child_after that is not among these siblings gives 0.
    ++it;
  }
  const std::string sought = ascii_lowercase(class_name);
  for (; it != list->end(); ++it) {
    // Handles in these lists are registered windows, because forget erases a handle from its list
    // whenever it drops the window.
    if (find(*it)->class_name == sought) return *it;
  }
  return 0;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  const platform::Window* found = find(window);
  if (found == nullptr || rect == nullptr) return 0;
  *rect = found->client;
  return 1;
}

std::int32_t SetWindowLongA(HWND window, std::int32_t index, std::int32_t value) {
  platform::Window* found = find(window);
  // The returned id lets the new procedure pass unhandled messages on through CallWindowProcA.
  if (found == nullptr || index != GWL_WNDPROC || value == 0) return 0;
  const WNDPROC replaced = found->procedure;
  found->procedure = value;
  return replaced;
}

BOOL SetPropA(HWND window, const char* name, std::int32_t value) {
  platform::Window* found = find(window);
  if (found == nullptr || name == nullptr || *name == '\0') return 0;
  // Setting a name again overwrites its value; names that differ only in ASCII case share one
  // entry.
  found->properties[ascii_lowercase(name)] = value;
  return 1;
}

std::int32_t GetPropA(HWND window, const char* name) {
  const platform::Window* found = find(window);
  if (found == nullptr || name == nullptr) return 0;
  const auto it = found->properties.find(ascii_lowercase(name));
  // A property set to 0 and a missing property read the same.
  return it == found->properties.end() ? 0 : it->second;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM) {
  // Only the small-icon query is answered; ICON_SMALL is a wparam of 0.
  if (message == WM_GETICON && wparam == ICON_SMALL) {
    const platform::Window* found = find(window);
    return found == nullptr ? 0 : found->small_icon;
  }
  return 0;
}

}  // namespace lilan::win32
