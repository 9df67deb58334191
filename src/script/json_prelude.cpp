/*
 * Assembles, once at start-up, the script text that a new JSON engine runs first. The head defines
 * the member counter, makes sure a global JSON object exists and opens a strict function. Inside
 * that function, the fallback source is compacted and embedded as a string literal, which is
 * compiled with Function and run only when the engine lacks Date.prototype.toJSON, JSON.stringify
 * or JSON.parse. The tail then adds toJSONString and parseJSON to every object and closes the
 * function. The finished text is kept in kPrelude, and the exported view points into it.
 */
#include "script/json_prelude.h"

#include <algorithm>
#include <string>

#include "script/json_document.h"

namespace lilan {

namespace {

// The member counter and the JSON object, then the start of the strict function that keeps
// the rest's working variables out of the global scope.
constexpr std::string_view kPreludeHead = R"js(function get__count(c) {
  var n = -2;
  for (get__count_key in c) {
    n++;
  }
  return n;
}
if (typeof JSON === 'undefined') {
  JSON = {};
}
(function () {
  'use strict';
)js";

// toJSON for dates and wrapped values, JSON.stringify and JSON.parse, for an engine that lacks
// them. They travel as a string and are compiled only where they run: compiling them in every
// new engine would double its cost. The parser reads the text by hand and never evaluates it.
constexpr std::string_view kJsonFallbacks = R"js('use strict';
var hasOwn = Object.prototype.hasOwnProperty;
var kindOf = function (value) {
  return Object.prototype.toString.call(value).slice(8, -1);
};
var ownNames = function (object) {
  var names = [], n;
  for (n in object) {
    if (hasOwn.call(object, n)) {
      names.push(n);
    }
  }
  return names;
};
var hex4 = function (code) {
  return '\\u' + ('000' + code.toString(16)).slice(-4);
};
var define = function (object, name, value) {
  Object.defineProperty(object, name,
                        {value: value, writable: true, enumerable: true, configurable: true});
};
if (typeof Date.prototype.toJSON !== 'function') {
  var pad2 = function (n) {
    return n < 10 ? '0' + n : String(n);
  };
  Date.prototype.toJSON = function () {
    if (!isFinite(this.valueOf())) {
      return null;
    }
    return this.getUTCFullYear() + '-' + pad2(this.getUTCMonth() + 1) + '-' +
        pad2(this.getUTCDate()) + 'T' + pad2(this.getUTCHours()) + ':' +
        pad2(this.getUTCMinutes()) + ':' + pad2(this.getUTCSeconds()) + 'Z';
  };
  String.prototype.toJSON = Number.prototype.toJSON = Boolean.prototype.toJSON = function () {
    return this.valueOf();
  };
}
if (typeof JSON.stringify !== 'function') {
  var escaped = /[\\"\u0000-\u001f\u007f-\u009f\u00ad\u0600-\u0604\u070f\u17b4\u17b5\u200c-\u200f\u2028-\u202f\u2060-\u206f\ufeff\ufff0-\uffff]/g;
  var shortForms = {'\b': '\\b', '\t': '\\t', '\n': '\\n', '\f': '\\f', '\r': '\\r', '"': '\\"',
                    '\\': '\\\\'};
  var quote = function (text) {
    return '"' + text.replace(escaped, function (c) {
      return hasOwn.call(shortForms, c) ? shortForms[c] : hex4(c.charCodeAt(0));
    }) + '"';
  };
  JSON.stringify = function (value, replacer, space) {
    var gap = '', indent = '', stack = [], keys = null, i;
    if (replacer && typeof replacer !== 'function') {
      if (typeof replacer !== 'object' || typeof replacer.length !== 'number') {
        throw new Error('JSON.stringify');
      }
      keys = [];
      for (i = 0; i < replacer.length; i++) {
        var kind = kindOf(replacer[i]);
        if ((kind === 'String' || kind === 'Number') && keys.indexOf(String(replacer[i])) < 0) {
          keys.push(String(replacer[i]));
        }
      }
      replacer = null;
    }
    if (kindOf(space) === 'Number') {
      for (i = 1; i <= Number(space); i++) {
        gap += ' ';
      }
    } else if (kindOf(space) === 'String') {
      gap = String(space);
    }
    var write = function (holder, key) {
      var v = holder[key], outer = indent, names = keys, parts = [], n, text;
      if (v !== null && (typeof v === 'object' || typeof v === 'function') &&
          typeof v.toJSON === 'function') {
        v = v.toJSON(key);
      }
      if (replacer) {
        v = replacer.call(holder, key, v);
      }
      if (v !== null && typeof v === 'object') {
        var kind = kindOf(v);
        v = kind === 'Number' ? Number(v) : kind === 'String' ? String(v) :
            kind === 'Boolean' ? v.valueOf() : v;
      }
      if (v === null) {
        return 'null';
      }
      switch (typeof v) {
        case 'boolean':
          return String(v);
        case 'string':
          return quote(v);
        case 'number':
          return isFinite(v) ? String(v) : 'null';
        case 'object':
          break;
        default:
          return undefined;
      }
      if (stack.indexOf(v) >= 0) {
        throw new TypeError('JSON.stringify');
      }
      stack.push(v);
      indent += gap;
      var isArray = kindOf(v) === 'Array';
      if (isArray) {
        for (n = 0; n < v.length; n++) {
          text = write(v, String(n));
          parts.push(text === undefined ? 'null' : text);
        }
      } else {
        if (!names) {
          names = ownNames(v);
        }
        for (n = 0; n < names.length; n++) {
          text = write(v, names[n]);
          if (text !== undefined) {
            parts.push(quote(names[n]) + (gap ? ': ' : ':') + text);
          }
        }
      }
      stack.pop();
      text = parts.length === 0 ? '' :
          gap ? '\n' + indent + parts.join(',\n' + indent) + '\n' + outer : parts.join(',');
      indent = outer;
      return isArray ? '[' + text + ']' : '{' + text + '}';
    };
    return write({'': value}, '');
  };
}
if (typeof JSON.parse !== 'function') {
  var unsafe = /[\u0000\u00ad\u0600-\u0604\u070f\u17b4\u17b5\u200c-\u200f\u2028-\u202f\u2060-\u206f\ufeff\ufff0-\uffff]/g;
  var token = /[ \t\n\r]*(?:([{}\[\]:,"])|(-?(?:0|[1-9][0-9]*)(?:\.[0-9]+)?(?:[eE][+-]?[0-9]+)?)|(true|false|null))/g;
  var validEscape = /\\(?:["\\\/bfnrt]|u[0-9a-fA-F]{4})/g;
  var simpleEscapes = {'"': '"', '\\': '\\', '/': '/', b: '\b', f: '\f', n: '\n', r: '\r', t: '\t'};
  var fail = function () {
    throw new SyntaxError('JSON.parse');
  };
  var unescape = function (e, unit, c) {
    return unit ? String.fromCharCode(parseInt(unit, 16)) : simpleEscapes[c];
  };
  JSON.parse = function (text, reviver) {
    var source = String(text).replace(unsafe, function (c) {
      return hex4(c.charCodeAt(0));
    });
    var at = 0;
    var next = function () {
      token.lastIndex = at;
      var m = token.exec(source);
      if (!m || m.index !== at) {
        fail();
      }
      at = token.lastIndex;
      return m;
    };
    // The string's end is the first quote after an even run of backslashes; a regular
    // expression over the whole string would recurse once per character.
    var readString = function () {
      var end = at - 1, start;
      do {
        end = source.indexOf('"', end + 1);
        if (end < 0) {
          fail();
        }
        for (start = end; source.charAt(start - 1) === '\\'; start--) {
        }
      } while ((end - start) % 2 === 1);
      var raw = source.slice(at, end);
      if (/[\u0000-\u001f\\]/.test(raw.replace(validEscape, ''))) {
        fail();
      }
      at = end + 1;
      return raw.replace(/\\(?:u(....)|(.))/g, unescape);
    };
    var read = function (m) {
      if (m[1] === '"') {
        return readString();
      }
      if (m[2] !== undefined) {
        return Number(m[2]);
      }
      if (m[3] !== undefined) {
        return m[3] === 'null' ? null : m[3] === 'true';
      }
      var isObject = m[1] === '{', close = isObject ? '}' : ']', result = isObject ? {} : [];
      if (m[1] !== '{' && m[1] !== '[') {
        fail();
      }
      m = next();
      if (m[1] === close) {
        return result;
      }
      for (;;) {
        if (isObject) {
          var name = m[1] === '"' ? readString() : fail();
          if (next()[1] !== ':') {
            fail();
          }
          define(result, name, read(next()));
        } else {
          result.push(read(m));
        }
        m = next();
        if (m[1] === close) {
          return result;
        }
        if (m[1] !== ',') {
          fail();
        }
        m = next();
      }
    };
    var result = read(next());
    if (!/^[ \t\n\r]*$/.test(source.slice(at))) {
      fail();
    }
    var walk = function (holder, key) {
      var v = holder[key], names = [], n, revived;
      if (v !== null && typeof v === 'object') {
        if (kindOf(v) === 'Array') {
          for (n = 0; n < v.length; n++) {
            names.push(String(n));
          }
        } else {
          names = ownNames(v);
        }
        for (n = 0; n < names.length; n++) {
          revived = walk(v, names[n]);
          if (revived === undefined) {
            delete v[names[n]];
          } else {
            define(v, names[n], revived);
          }
        }
      }
      return reviver.call(holder, key, v);
    };
    return typeof reviver === 'function' ? walk({'': result}, '') : result;
  };
}
)js";

// toJSONString and parseJSON for every object, and the end of the strict function.
constexpr std::string_view kPreludeTail =
    R"js(  if (typeof Object.prototype.toJSONString === 'undefined') {
    Object.prototype.toJSONString = function (filter) {
      return JSON.stringify(this, filter);
    };
    Object.prototype.parseJSON = function (filter) {
      return JSON.parse(this, filter);
    };
  }
}());
)js";

// The fallbacks without indentation or blank lines, as a string literal of the script.
GbkText fallbacks_literal() {
  // Collects the kept lines, each followed by a line break so that no two source lines run
  // together once their indentation is gone.
  GbkText compact;
  std::size_t line_start = 0;
  // Walks the raw source line by line; after the final break line_start equals the size, which
  // ends the loop without an empty extra line.
  while (line_start < kJsonFallbacks.size()) {
    std::size_t line_end = kJsonFallbacks.find('\n', line_start);
    // A last line with no break runs to the end of the source and still gets a break appended
    // below.
    if (line_end == std::string_view::npos) {
      line_end = kJsonFallbacks.size();
    }
    // Views the line in place without copying it, leaving its break out.
    std::string_view line = kJsonFallbacks.substr(line_start, line_end - line_start);
    // Drops leading spaces only; on an all-space line find_first_not_of gives npos, the minimum
    // turns that into the whole length, and the line becomes empty. For example "    return n;"
    // keeps "return n;".
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    // Blank and all-space lines are left out of the compacted text entirely.
    if (!line.empty()) {
      compact.append(line).append("\n");
    }
    // Steps past the break; after a last line with no break this goes one beyond the size, which
    // also ends the loop.
    line_start = line_end + 1;
  }
  // Quoting keeps every backslash and quote mark of the source as a character, so Function later
  // compiles exactly the compacted text rather than a version with its escapes already resolved.
  return script_string_literal(compact);
}

// Function compiles its body in the global scope and not in strict mode, which is why the fallback
// source repeats 'use strict' and why its var names stay inside that body while its assignments to
// JSON reach the global object the head set up. Each fallback block rechecks its own feature, so
// an engine missing only Date.prototype.toJSON gets just that block. The counter starts at -2
// because the tail's two members are enumerable on every object: for {a: 1} the for-in walks a,
// toJSONString and parseJSON and returns 1.
const std::string kPrelude =
    std::string(kPreludeHead) +
    "  if (typeof Date.prototype.toJSON !== 'function' || typeof JSON.stringify !== 'function' ||\n"
    "      typeof JSON.parse !== 'function') {\n"
    "    Function(" +
    fallbacks_literal() + ")();\n  }\n" + std::string(kPreludeTail);

}  // namespace

// A view into kPrelude, valid for the program's life. Both are set up during dynamic
// initialization in declaration order within this file, so the string exists when the view is
// taken, but code in other files should read the view only after static initialization has
// finished.
const std::string_view JSON_PRELUDE_SCRIPT = kPrelude;

}  // namespace lilan
