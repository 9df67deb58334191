/*
 * Performs one HTTP request per call with a fresh curl easy handle and returns the status line,
 * header lines, body and a failure kind in an HttpResult. The caller's header lines are split at
 * CR/LF, blank values are put in the engine's form, and empty "Accept", "Content-Type" and
 * "Expect" lines are added to stop the engine's defaults. Method, body, proxy, credentials, TLS
 * checks, cookies and redirect rules are set by helper functions before curl_easy_perform. During
 * the transfer, three callbacks share one Transfer record: the header and body callbacks fill the
 * result, and the progress callback ends a transfer that has stalled. CookieStore wraps a curl
 * share handle, so every request given the same store shares its cookies under one mutex per lock
 * kind.
 */
#include "platform/win32/http_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <span>
#include <string_view>

#include "platform/config.h"

namespace lilan::platform {

namespace {

using Clock = std::chrono::steady_clock;

void ensure_curl_initialised() {
  // The function-local static runs curl_global_init once, even when several threads call first. A
  // failed init is not retried.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
}

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

bool ascii_iequals(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    // Only A–Z are folded, so bytes outside ASCII must match exactly.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

std::string_view trim_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  // For "  X-A \t" the first non-blank is at 2 and the last at 4, giving "X-A"; an all-blank text
  // gives an empty view.
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string_view header_name(std::string_view line) {
  const auto colon = line.find(':');
  // A line without a colon has an empty name, which matches none of the names passed to
  // has_header.
  return colon == std::string_view::npos ? std::string_view{} : trim_blanks(line.substr(0, colon));
}

bool has_header(const std::vector<std::string>& lines, std::string_view name) {
  return std::ranges::any_of(
      lines, [name](const std::string& line) { return ascii_iequals(header_name(line), name); });
}

// The engine drops a line whose value is blank; its "Name;" form sends "Name:" with no value.
std::string as_engine_line(const std::string& line) {
  const auto colon = line.find(':');
  // A line with no colon, or one that starts with a colon, is passed through unchanged.
  if (colon == std::string::npos || colon == 0) return line;
  if (!trim_blanks(std::string_view(line).substr(colon + 1)).empty()) return line;
  // For example, "X-Empty:  " becomes "X-Empty;".
  return line.substr(0, colon) + ";";
}

// A CR or LF inside a value would start a header line of its own on the wire; it is made a
// line of its own here, so that what is sent is what the lines say.
std::vector<std::string> without_line_breaks(const std::vector<std::string>& lines) {
  std::vector<std::string> pieces;
  for (const std::string& line : lines) {
    std::string_view rest = line;
    while (!rest.empty()) {
      // end is the position of the first CR or LF, or the length when there is none.
      const auto end = std::min(rest.find_first_of("\r\n"), rest.size());
      if (end > 0) pieces.emplace_back(rest.substr(0, end));
      // This skips the break itself. "A: b\r\nC: d" gives "A: b" and "C: d"; the empty piece
      // between CR and LF is dropped by the end > 0 test.
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
  }
  return pieces;
}

std::string without_cr_lf(std::string text) {
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  return text;
}

// The caller's lines, then "Name:" for each header the engine would add that the caller did
// not ask for, which keeps the engine from adding it.
HeaderList build_header_list(const std::vector<std::string>& lines) {
  curl_slist* list = nullptr;
  auto add = [&list](const std::string& line) {
    // When an append fails, the list built so far is kept and only that line is lost.
    if (curl_slist* grown = curl_slist_append(list, line.c_str())) list = grown;
  };
  for (const std::string& line : lines) add(as_engine_line(line));
  for (std::string_view name : {"Accept", "Content-Type", "Expect"}) {
    // The name test looks at the caller's lines in any letter case. An "Expect" line the caller
    // did not give is sent as "Expect:", which tells the engine to leave out its own.
    if (!has_header(lines, name)) add(std::string(name) + ":");
  }
  return HeaderList(list);
}

// Tracks when a byte last moved, so that a stalled send or receive ends the transfer.
struct Progress {
  // Counts from when the Transfer is built, just before the options are set.
  Clock::time_point last_activity = Clock::now();
  curl_off_t uploaded = 0;
  curl_off_t downloaded = 0;
  std::chrono::milliseconds send_limit;
  std::chrono::milliseconds receive_limit;
  bool timed_out = false;
};

// Lives on perform_http_request's stack and is the user pointer of all three callbacks, so it must
// outlive curl_easy_perform.
struct Transfer {
  CURL* curl;
  HttpResult* result;
  Progress progress;
};

// The connect time limit covers connecting (through TLS and any proxy); the stall limits
// start once the request can be sent.
bool still_connecting(CURL* curl) {
  curl_off_t pretransfer = 0;
  curl_easy_getinfo(curl, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
  // Pretransfer time stays 0 until the engine is ready to send. Until then on_progress counts
  // every call as activity, so only CURLOPT_CONNECTTIMEOUT_MS limits the connect phase.
  return pretransfer == 0;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  transfer->progress.last_activity = Clock::now();
  std::string_view line(data, size * count);
  if (line.ends_with('\n')) line.remove_suffix(1);
  // Removes a trailing LF, then a trailing CR, so both "\r\n" and "\n" endings are handled.
  if (line.ends_with('\r')) line.remove_suffix(1);
  HttpResult& result = *transfer->result;
  if (line.starts_with("HTTP/")) {
    // A new response (after an interim 1xx or a followed redirect) replaces the one before.
    result.status_line = line;
    result.header_lines.clear();
    result.body.clear();
  } else if (!line.empty()) {
    // The blank line that ends a header block is not kept.
    result.header_lines.emplace_back(line);
  }
  // Returning the full count accepts the data; any other count would make the engine abort.
  return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  transfer->progress.last_activity = Clock::now();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
  // Each chunk is appended to the body in the order the engine delivers it.
  transfer->result->body.append(std::span(bytes, size * count));
  return size * count;
}

int on_progress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t upload_total,
                curl_off_t uploaded) {
  auto* transfer = static_cast<Transfer*>(user);
  Progress& progress = transfer->progress;
  const auto now = Clock::now();
  // Any change in either byte count, or a connection still being set up, resets the stall clock.
  if (downloaded != progress.downloaded || uploaded != progress.uploaded ||
      still_connecting(transfer->curl)) {
    progress.downloaded = downloaded;
    progress.uploaded = uploaded;
    progress.last_activity = now;
    return 0;
  }
  // With upload_total 1000 and uploaded 400 the send limit applies. Once all 1000 bytes are sent,
  // or when there is no upload, the receive limit applies.
  const bool sending = upload_total > 0 && uploaded < upload_total;
  const auto limit = sending ? progress.send_limit : progress.receive_limit;
  if (now - progress.last_activity <= limit) return 0;
  progress.timed_out = true;
  // A nonzero return aborts with CURLE_ABORTED_BY_CALLBACK; timed_out lets failure_of report that
  // as a timeout.
  return 1;
}

void set_method_and_body(CURL* curl, const HttpRequest& request) {
  if (request.send_body) {
    // The explicit size means the engine does not measure the body with strlen, so zero bytes
    // inside it are sent. The engine reads request.body in place during the transfer.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(
        curl, CURLOPT_POSTFIELDS,
        request.body.empty() ? "" : reinterpret_cast<const char*>(request.body.data()));
    // A plain POST lets the engine turn it into GET on 301, 302 and 303 as browsers do.
    if (request.method != "POST") {
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
  } else if (request.method == "GET") {
    // A GET with no body needs no further method options.
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else if (request.method == "HEAD") {
    // HEAD is asked for as a request without a response body.
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
}

void set_connection(CURL* curl, const HttpRequest& request, const std::string& proxy_url) {
  // An empty proxy also keeps the environment's proxy variables out.
  curl_easy_setopt(curl, CURLOPT_PROXY, proxy_url.c_str());
  if (request.proxy_credentials) {
    curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, request.proxy_credentials->user.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, request.proxy_credentials->password.c_str());
  }
  if (request.server_credentials) {
    curl_easy_setopt(curl, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(curl, CURLOPT_USERNAME, request.server_credentials->user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, request.server_credentials->password.c_str());
  }
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::max<std::int64_t>(1, request.connect_timeout.count())));
  const std::string& ca_file = platform_config().tls_ca_file;
  // An empty setting keeps the engine's default CA store.
  if (!ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file.c_str());
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (request.cookies != nullptr) {
    // Requests given the same CookieStore read and write one cookie set.
    curl_easy_setopt(curl, CURLOPT_SHARE, request.cookies->native_handle());
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");  // turns the cookie engine on, reads no file
  }
}

void set_redirects(CURL* curl, const HttpRequest& request) {
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(request.max_redirects));
  // With no POSTREDIR bits, a POST that is redirected by 301, 302 or 303 is resent as GET.
  curl_easy_setopt(curl, CURLOPT_POSTREDIR, 0L);
  const bool secure_only = request.never_https_to_http && request.url.size() >= 8 &&
                           ascii_iequals(std::string_view(request.url).substr(0, 8), "https://");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure_only ? "https" : "http,https");
}

// A request line cannot carry spaces or control bytes; the engine would refuse such a URL.
std::string escape_unsendable(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(url.size());
  for (const char c : url) {
    const auto byte = static_cast<unsigned char>(c);
    // Control bytes, space and DEL become %XX; a space gives "%20". Bytes 0x80 and above are kept
    // as they are.
    if (byte <= 0x20 || byte == 0x7F) {
      escaped += '%';
      escaped += kHex[byte >> 4];
      escaped += kHex[byte & 0xF];
    } else {
      escaped += c;
    }
  }
  return escaped;
}

HttpFailure failure_of(CURLcode code, const Progress& progress) {
  switch (code) {
    case CURLE_OK:
      return HttpFailure::none;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return HttpFailure::cannot_connect;
    case CURLE_OPERATION_TIMEDOUT:
      return HttpFailure::timeout;
    case CURLE_ABORTED_BY_CALLBACK:
      // An abort counts as a timeout only when on_progress set timed_out.
      return progress.timed_out ? HttpFailure::timeout : HttpFailure::other;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
      return HttpFailure::cut_short;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
      return HttpFailure::tls;
    default:
      return HttpFailure::other;
  }
}

}  // namespace

struct CookieStore::State {
  struct ShareDeleter {
    void operator()(CURLSH* share) const { curl_share_cleanup(share); }
  };
  std::unique_ptr<CURLSH, ShareDeleter> share;
  // One mutex for each curl_lock_data kind, indexed by its value.
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

  // The access kind is ignored: shared and exclusive access both take the mutex exclusively.
  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<State*>(user)->locks[static_cast<std::size_t>(data)].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<State*>(user)->locks[static_cast<std::size_t>(data)].unlock();
  }
};

CookieStore::CookieStore() : state_(std::make_unique<State>()) {
  ensure_curl_initialised();
  state_->share.reset(curl_share_init());
  CURLSH* share = state_->share.get();
  // Only cookies are shared. The lock callbacks find the mutexes through the State pointer set as
  // user data, and that State stays at one address for the store's life.
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  curl_share_setopt(share, CURLSHOPT_USERDATA, state_.get());
  curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &State::lock);
  curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &State::unlock);
}

CookieStore::~CookieStore() = default;

void* CookieStore::native_handle() const { return state_->share.get(); }

HttpResult perform_http_request(const HttpRequest& request) {
  ensure_curl_initialised();
  HttpResult result;
  EasyHandle easy(curl_easy_init());
  // If the engine cannot make a handle, the result holds only HttpFailure::other.
  if (!easy) {
    result.failure = HttpFailure::other;
    return result;
  }
  CURL* curl = easy.get();
  Transfer transfer{
      curl, &result,
      Progress{.send_limit = request.send_timeout, .receive_limit = request.receive_timeout}};
  // The lines are split once, so the header list and the User-Agent check see the same pieces.
  const std::vector<std::string> header_lines = without_line_breaks(request.header_lines);
  // headers must stay alive until curl_easy_perform returns, because the engine keeps the list
  // pointer rather than a copy.
  const HeaderList headers = build_header_list(header_lines);
  const std::string agent = without_cr_lf(request.agent);
  const std::string proxy_url = request.proxy ? "http://" + *request.proxy : std::string();

  const std::string url = escape_unsendable(request.url);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // The request and its redirects are limited to http and https.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  // Stops the engine from using signals, so its timeouts do not depend on signal handlers.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  // The agent is set only when the caller sent no User-Agent line and the agent is not empty after
  // CR/LF removal.
  if (!has_header(header_lines, "User-Agent") && !agent.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.c_str());
  }
  set_method_and_body(curl, request);
  set_connection(curl, request, proxy_url);
  set_redirects(curl, request);
  // A proxy's CONNECT reply never reaches on_header, so it cannot take the place of the server's
  // status line.
  curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  // Progress calls must be turned on, or on_progress never runs and stalls go unnoticed.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

  // The result keeps whatever status, headers and body arrived, even when the transfer failed.
  result.failure = failure_of(curl_easy_perform(curl), transfer.progress);
  return result;
}

}  // namespace lilan::platform
