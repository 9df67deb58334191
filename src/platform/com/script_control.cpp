/*
 * Bridges COM-style calls to a Duktape engine. A ScriptControl owns an EngineHeap whose allocator
 * counts live bytes, and it runs AddCode and Eval. It turns each result into a Variant, storing an
 * object result in the heap stash under a fresh number and wrapping it as a ScriptObject. Each
 * later property read, write or call on such an object first converts its Variants to
 * EngineArguments, then runs a small request function under duk_safe_call, so an engine error
 * comes back as a failed status instead of unwinding through C++. A StackGuard around each entry
 * restores the value stack, and the heap is shared by the control and its ScriptObjects.
 */
#include "platform/com/script_control.h"

#include <duktape.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "platform/c_handle.h"
#include "platform/com/duktape_text.h"
#include "platform/com/variant.h"
#include "platform/gbk_utf16.h"

namespace lilan::platform {

namespace {

// One engine heap; the script control and every object it handed out share it, so an object
// outlives the control that made it, as a component reference does.
class EngineHeap {
 public:
  // The heap passes itself as user data, so the three allocation functions can update live_bytes_;
  // context_ holds null if creation fails, which ready() checks.
  EngineHeap() : context_(duk_create_heap(allocate, reallocate, release, this, nullptr)) {}
  EngineHeap(const EngineHeap&) = delete;
  EngineHeap& operator=(const EngineHeap&) = delete;

  duk_context* context() const { return context_.get(); }
  std::size_t live_bytes() const { return live_bytes_; }
  // Pre-increments, so the first reference handed out is 1 and 0 is never used.
  std::uint32_t next_reference() { return ++last_reference_; }

 private:
  // Each block carries its size in front, so the heap's bytes can be counted.
  static constexpr std::size_t kHeader = alignof(std::max_align_t);

  // The header is alignof(max_align_t) bytes, so the pointer after it keeps malloc's alignment:
  // with a 16-byte header, a 40-byte request takes 56 bytes and returns block + 16.
  static void* allocate(void* heap, duk_size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) return nullptr;
    *reinterpret_cast<std::size_t*>(block) = size;
    static_cast<EngineHeap*>(heap)->live_bytes_ += size;
    return block + kHeader;
  }

  static void* reallocate(void* heap, void* pointer, duk_size_t size) {
    // Follows the realloc contract the engine expects: a null pointer allocates, and size 0 frees
    // and yields null.
    if (pointer == nullptr) return allocate(heap, size);
    if (size == 0) {
      release(heap, pointer);
      return nullptr;
    }
    auto* block = static_cast<unsigned char*>(pointer) - kHeader;
    const std::size_t old_size = *reinterpret_cast<std::size_t*>(block);
    auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
    // On failure realloc leaves the old block, and so its counted size, untouched.
    if (grown == nullptr) return nullptr;
    *reinterpret_cast<std::size_t*>(grown) = size;
    // Unsigned wraparound makes shrinking come out right: going from 100 to 60 adds 2^N - 40,
    // which wraps to a net decrease of 40.
    static_cast<EngineHeap*>(heap)->live_bytes_ += size - old_size;
    return grown + kHeader;
  }

  static void release(void* heap, void* pointer) {
    if (pointer == nullptr) return;
    auto* block = static_cast<unsigned char*>(pointer) - kHeader;
    // Reads the size from the header, so the count drops by exactly what allocate or reallocate
    // added.
    static_cast<EngineHeap*>(heap)->live_bytes_ -= *reinterpret_cast<std::size_t*>(block);
    std::free(block);
  }

  std::size_t live_bytes_ = 0;
  std::uint32_t last_reference_ = 0;
  // Last, so the heap is destroyed while the byte count it reports to still stands.
  CHandle<&duk_destroy_heap> context_;
};

// Puts the value stack back as it was, whatever a call left on it.
class StackGuard {
 public:
  explicit StackGuard(duk_context* context) : context_(context), top_(duk_get_top(context)) {}
  ~StackGuard() { duk_set_top(context_, top_); }
  StackGuard(const StackGuard&) = delete;
  StackGuard& operator=(const StackGuard&) = delete;

 private:
  duk_context* context_;
  duk_idx_t top_;
};

// An argument ready to be pushed: the work that allocates is done before entering the engine,
// because an engine error unwinds without running C++ destructors.
struct EngineArgument {
  // A Boolean rides in number as 1 or 0; reference is set only for Object and names a heap stash
  // index.
  enum class Kind { Undefined, Null, Boolean, Number, String, Object } kind = Kind::Undefined;
  double number = 0;
  std::string text;
  std::uint32_t reference = 0;
};

// A script object handed out through the bridge; the engine keeps it alive in its heap stash
// under a number until the last reference is released.
class ScriptObject : public ComComponent {
 public:
  ScriptObject(std::shared_ptr<EngineHeap> heap, std::uint32_t reference)
      : heap_(std::move(heap)), reference_(reference) {}
  ~ScriptObject() override;
  ScriptObject(const ScriptObject&) = delete;
  ScriptObject& operator=(const ScriptObject&) = delete;

  std::optional<Variant> get_property(std::string_view name,
                                      std::span<const Variant> args) override;
  bool set_property(std::string_view name, const Variant& value) override;
  std::optional<Variant> call(std::string_view name, std::span<const Variant> args) override;
  // The object as a string, as the script's String() gives it.
  std::optional<Variant> default_value() override;

  const EngineHeap* heap() const { return heap_.get(); }
  std::uint32_t reference() const { return reference_; }

 private:
  std::shared_ptr<EngineHeap> heap_;
  std::uint32_t reference_;
};

// Empty becomes undefined. An object crosses only when it is a ScriptObject from this same heap;
// other objects and byte arrays yield nullopt.
std::optional<EngineArgument> engine_argument(const EngineHeap& heap, const Variant& value) {
  EngineArgument argument;
  using Kind = EngineArgument::Kind;
  switch (value.kind()) {
    case Variant::Kind::Empty:
      return argument;
    case Variant::Kind::Null:
      argument.kind = Kind::Null;
      return argument;
    case Variant::Kind::Bool:
      argument.kind = Kind::Boolean;
      argument.number = *value.as_bool() ? 1 : 0;
      return argument;
    case Variant::Kind::Int32:
    case Variant::Kind::Double:
      argument.kind = Kind::Number;
      // Int32 and Double always convert, so the dereference has a value.
      argument.number = *variant_change_to_number(value);
      return argument;
    case Variant::Kind::String:
      argument.kind = Kind::String;
      argument.text = utf16_to_engine_text(*value.as_string());
      return argument;
    case Variant::Kind::Object: {
      const auto* object = dynamic_cast<const ScriptObject*>(value.as_object()->get());
      // An object from another engine heap would name an index in a different stash, so it is
      // refused.
      if (object == nullptr || object->heap() != &heap) return std::nullopt;
      argument.kind = Kind::Object;
      argument.reference = object->reference();
      return argument;
    }
    case Variant::Kind::Bytes:
      break;
  }
  return std::nullopt;
}

// All or nothing: one argument that cannot cross fails the whole call before the engine is
// touched.
std::optional<std::vector<EngineArgument>> engine_arguments(const EngineHeap& heap,
                                                            std::span<const Variant> args) {
  std::vector<EngineArgument> arguments;
  for (const Variant& value : args) {
    auto argument = engine_argument(heap, value);
    if (!argument) return std::nullopt;
    arguments.push_back(std::move(*argument));
  }
  return arguments;
}

// The net effect is one pushed value: the stash is pushed, the entry is read above it, then the
// stash is removed from beneath it.
void push_stashed(duk_context* context, std::uint32_t reference) {
  duk_push_heap_stash(context);
  duk_get_prop_index(context, -1, reference);
  duk_remove(context, -2);
}

void push_argument(duk_context* context, const EngineArgument& argument) {
  using Kind = EngineArgument::Kind;
  switch (argument.kind) {
    case Kind::Undefined:
      duk_push_undefined(context);
      break;
    case Kind::Null:
      duk_push_null(context);
      break;
    case Kind::Boolean:
      duk_push_boolean(context, argument.number != 0);
      break;
    case Kind::Number:
      duk_push_number(context, argument.number);
      break;
    case Kind::String:
      duk_push_lstring(context, argument.text.data(), argument.text.size());
      break;
    case Kind::Object:
      push_stashed(context, argument.reference);
      break;
  }
}

// Stores the value on top of the stack in the heap stash under the reference.
struct StashRequest {
  std::uint32_t reference;
};

// Runs under duk_safe_call with the value as its one input: the stash is inserted below the value,
// and putting the property pops the value, leaving nothing to return.
duk_ret_t stash_value(duk_context* context, void* data) {
  const auto* request = static_cast<const StashRequest*>(data);
  duk_push_heap_stash(context);
  duk_insert(context, -2);
  duk_put_prop_index(context, -2, request->reference);
  return 0;
}

// Deleting the index drops the stash's hold on the object, so the engine may reclaim it once
// nothing else refers to it.
duk_ret_t unstash_value(duk_context* context, void* data) {
  const auto* request = static_cast<const StashRequest*>(data);
  duk_push_heap_stash(context);
  duk_del_prop_index(context, -1, request->reference);
  return 0;
}

Variant number_variant(double number) {
  // Integral values in int32 range become Int32, and all else stays Double. For example, 3.0 gives
  // Int32 3, -0.0 stays Double to keep its sign, 2147483648.0 stays Double, and NaN fails the
  // trunc comparison.
  const bool integral = std::trunc(number) == number && !(number == 0 && std::signbit(number));
  if (integral && number >= std::numeric_limits<std::int32_t>::min() &&
      number <= std::numeric_limits<std::int32_t>::max()) {
    return static_cast<std::int32_t>(number);
  }
  return number;
}

// The value on top of the stack as a Variant; an object is stashed and handed out.
std::optional<Variant> top_value(const std::shared_ptr<EngineHeap>& heap) {
  duk_context* context = heap->context();
  // A missing value, undefined and a raw pointer all come back empty; every type not listed,
  // objects included, falls through to be stashed.
  switch (duk_get_type(context, -1)) {
    case DUK_TYPE_NONE:
    case DUK_TYPE_UNDEFINED:
    case DUK_TYPE_POINTER:
      return Variant();
    case DUK_TYPE_NULL:
      return Variant(VariantNull{});
    case DUK_TYPE_BOOLEAN:
      return Variant(duk_get_boolean(context, -1) != 0);
    case DUK_TYPE_NUMBER:
      return number_variant(duk_get_number(context, -1));
    case DUK_TYPE_STRING: {
      duk_size_t length = 0;
      const char* bytes = duk_get_lstring(context, -1, &length);
      return Variant(engine_text_to_utf16(std::string_view(bytes, length)));
    }
    default:
      break;
  }
  StashRequest request{heap->next_reference()};
  // The duplicate is the safe call's one input and is consumed by it, while the original stays for
  // the caller's StackGuard to drop. The store runs under duk_safe_call because a property write
  // can throw.
  duk_dup_top(context);
  if (duk_safe_call(context, stash_value, &request, 1, 1) != DUK_EXEC_SUCCESS) {
    return std::nullopt;
  }
  return Variant(ComObject(std::make_shared<ScriptObject>(heap, request.reference)));
}

// Holds pointers to the caller's locals, which stay valid because each request is used only inside
// that caller's duk_safe_call; name and arguments are null where the request function does not
// read them.
struct MemberRequest {
  std::uint32_t reference;
  const std::string* name;
  const std::vector<EngineArgument>* arguments;
};

duk_ret_t read_member(duk_context* context, void* data) {
  const auto* request = static_cast<const MemberRequest*>(data);
  push_stashed(context, request->reference);
  duk_get_prop_lstring(context, -1, request->name->data(), request->name->size());
  // Returns 1, so the property value on top is the safe call's single result.
  return 1;
}

duk_ret_t write_member(duk_context* context, void* data) {
  const auto* request = static_cast<const MemberRequest*>(data);
  push_stashed(context, request->reference);
  // set_property always passes exactly one argument, so front() is the new value.
  push_argument(context, request->arguments->front());
  duk_put_prop_lstring(context, -2, request->name->data(), request->name->size());
  return 0;
}

duk_ret_t call_member(duk_context* context, void* data) {
  const auto* request = static_cast<const MemberRequest*>(data);
  push_stashed(context, request->reference);
  const duk_idx_t object = duk_get_top_index(context);
  duk_push_lstring(context, request->name->data(), request->name->size());
  for (const EngineArgument& argument : *request->arguments) push_argument(context, argument);
  // duk_call_prop takes the key just above the object and the arguments after it, and calls with
  // the object as this. A missing or non-callable member throws, which the safe call reports as
  // failure.
  duk_call_prop(context, object, static_cast<duk_idx_t>(request->arguments->size()));
  return 1;
}

duk_ret_t member_text(duk_context* context, void* data) {
  const auto* request = static_cast<const MemberRequest*>(data);
  push_stashed(context, request->reference);
  // The coercion may run the object's own toString, which can throw, so this too runs under the
  // safe call.
  duk_to_string(context, -1);
  return 1;
}

std::string engine_name(std::string_view gbk_name) {
  // Member names arrive as GBK and go through UTF-16 to the engine's text form.
  return utf16_to_engine_text(gbk_to_utf16(gbk_name));
}

ScriptObject::~ScriptObject() {
  StackGuard guard(heap_->context());
  StashRequest request{reference_};
  // Failure is ignored here, since this runs in a destructor; the guard clears the single result
  // the safe call leaves.
  duk_safe_call(heap_->context(), unstash_value, &request, 0, 1);
}

std::optional<Variant> ScriptObject::get_property(std::string_view name,
                                                  std::span<const Variant> args) {
  // Properties with arguments are refused.
  if (!args.empty()) return std::nullopt;
  const std::string key = engine_name(name);
  MemberRequest request{reference_, &key, nullptr};
  StackGuard guard(heap_->context());
  if (duk_safe_call(heap_->context(), read_member, &request, 0, 1) != DUK_EXEC_SUCCESS) {
    return std::nullopt;
  }
  // The guard, destroyed after top_value, removes the property value once it has been converted or
  // stashed.
  return top_value(heap_);
}

bool ScriptObject::set_property(std::string_view name, const Variant& value) {
  // Converted before the guard and safe call, as EngineArgument requires, with the one value
  // wrapped as a one-element span.
  const auto arguments = engine_arguments(*heap_, std::span(&value, 1));
  if (!arguments) return false;
  const std::string key = engine_name(name);
  MemberRequest request{reference_, &key, &*arguments};
  StackGuard guard(heap_->context());
  return duk_safe_call(heap_->context(), write_member, &request, 0, 1) == DUK_EXEC_SUCCESS;
}

std::optional<Variant> ScriptObject::call(std::string_view name, std::span<const Variant> args) {
  const auto arguments = engine_arguments(*heap_, args);
  if (!arguments) return std::nullopt;
  const std::string key = engine_name(name);
  MemberRequest request{reference_, &key, &*arguments};
  StackGuard guard(heap_->context());
  if (duk_safe_call(heap_->context(), call_member, &request, 0, 1) != DUK_EXEC_SUCCESS) {
    return std::nullopt;
  }
  return top_value(heap_);
}

std::optional<Variant> ScriptObject::default_value() {
  MemberRequest request{reference_, nullptr, nullptr};
  StackGuard guard(heap_->context());
  if (duk_safe_call(heap_->context(), member_text, &request, 0, 1) != DUK_EXEC_SUCCESS) {
    return std::nullopt;
  }
  return top_value(heap_);
}

class ScriptControl : public ComComponent {
 public:
  ScriptControl() : heap_(std::make_shared<EngineHeap>()) {}

  std::optional<Variant> get_property(std::string_view name,
                                      std::span<const Variant> args) override {
    // Language is the only property; it reads back the text last accepted, which is empty until
    // then.
    if (!member_name_is(name, "Language") || !args.empty()) return std::nullopt;
    return Variant(language_);
  }

  bool set_property(std::string_view name, const Variant& value) override {
    if (!member_name_is(name, "Language")) return false;
    const auto language = variant_change_to_string(value);
    if (!language) return false;
    const GbkText text = utf16_to_gbk(*language);
    // Only the two JavaScript names are accepted, and any other text leaves language_ unchanged.
    // What is stored is the caller's own text.
    if (!member_name_is(text, "JavaScript") && !member_name_is(text, "JScript")) return false;
    language_ = *language;
    return true;
  }

  std::optional<Variant> call(std::string_view name, std::span<const Variant> args) override {
    const bool add_code = member_name_is(name, "AddCode");
    if ((!add_code && !member_name_is(name, "Eval")) || args.size() != 1) return std::nullopt;
    // No code runs until Language has been set.
    if (language_.empty()) return std::nullopt;
    const auto code = variant_change_to_string(args[0]);
    if (!code) return std::nullopt;
    const std::string source = utf16_to_engine_text(*code);
    duk_context* context = heap_->context();
    StackGuard guard(context);
    if (add_code) {
      // Program code, like a script block: its declarations become global.
      if (duk_pcompile_lstring(context, 0, source.data(), source.size()) != 0) return std::nullopt;
      // The compiled function is called with no arguments; the guard drops its result, and Empty
      // is returned.
      if (duk_pcall(context, 0) != DUK_EXEC_SUCCESS) return std::nullopt;
      return Variant();
    }
    // Eval code in the global scope: the completion value comes back, a var stays global.
    if (duk_peval_lstring(context, source.data(), source.size()) != 0) return std::nullopt;
    // The completion value is on top; an object result is stashed and handed out as a
    // ScriptObject.
    return top_value(heap_);
  }

  // False when duk_create_heap returned null.
  bool ready() const { return heap_->context() != nullptr; }
  std::size_t heap_bytes() const { return heap_->live_bytes(); }

 private:
  std::shared_ptr<EngineHeap> heap_;
  std::u16string language_;
};

}  // namespace

std::shared_ptr<ComComponent> make_script_control() {
  auto control = std::make_shared<ScriptControl>();
  // A heap that failed to create yields nullptr rather than a control that cannot run code.
  return control->ready() ? control : nullptr;
}

std::size_t script_control_heap_bytes(const ComObject& control) {
  const auto* script_control = dynamic_cast<const ScriptControl*>(control.get());
  // Anything that is not a ScriptControl gives null from dynamic_cast, and so 0.
  return script_control != nullptr ? script_control->heap_bytes() : 0;
}

}  // namespace lilan::platform
