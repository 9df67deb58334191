/*
 * Keeps one process-wide table from lower-cased ProgID to factory, filled with the built-in
 * components on first use and guarded by a mutex. Both functions lowercase the ProgID, so any case
 * finds the entry; an empty factory left in a slot counts as none registered.
 */
#include "platform/com/com_registry.h"

#include <map>
#include <mutex>

#include "platform/ascii_text.h"
#include "platform/com/adodb_stream.h"
#include "platform/com/regexp.h"
#include "platform/com/script_control.h"

namespace lilan::platform {

namespace {

struct Registry {
  Registry()
      : factories{{"adodb.stream", make_adodb_stream},
                  {"msscriptcontrol.scriptcontrol", make_script_control},
                  {"scriptcontrol", make_script_control},
                  {"vbscript.regexp", make_regexp}} {}

  std::mutex mutex;
  std::map<std::string, ComFactory, std::less<>> factories;  // keyed by the lower-case ProgID
};

Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

ComFactory com_register_component(const std::string& prog_id, ComFactory factory) {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto& slot = r.factories[ascii_lowercase(prog_id)];
  ComFactory previous = std::move(slot);
  slot = std::move(factory);
  return previous;
}

std::shared_ptr<ComComponent> com_create_component(std::string_view prog_id) {
  ComFactory factory;
  {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto found = r.factories.find(ascii_lowercase(prog_id));
    if (found == r.factories.end() || !found->second) return nullptr;
    factory = found->second;
  }
  // Run on a copy after the lock is released, so a factory that itself creates or registers
  // components cannot deadlock, and a re-registration cannot destroy it mid-call.
  return factory();
}

}  // namespace lilan::platform
