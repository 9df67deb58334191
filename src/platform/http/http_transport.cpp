#include "platform/http/http_transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <span>
#include <string_view>

#include "platform/ascii_text.h"
#include "platform/c_handle.h"
#include "platform/config.h"
#include "platform/http/percent_escape.h"
#include "platform/http/raw_headers.h"
#include "platform/http/url_origin.h"

namespace lilan::platform {

namespace {

using Clock = std::chrono::steady_clock;

void ensure_curl_initialised() {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
}

using EasyHandle = CHandle<&curl_easy_cleanup>;
using HeaderList = CHandle<&curl_slist_free_all>;
using MultiHandle = CHandle<&curl_multi_cleanup>;

bool has_header(const std::vector<std::string>& lines, std::string_view name) {
  return std::ranges::any_of(
      lines, [name](const std::string& line) { return ascii_iequals(header_name(line), name); });
}

// The engine drops a line whose value is blank; its "Name;" form sends "Name:" with no value.
std::string as_engine_line(const std::string& line) {
  const auto colon = line.find(':');
  if (colon == std::string::npos || colon == 0) return line;
  if (!trim_blanks(std::string_view(line).substr(colon + 1)).empty()) return line;
  return line.substr(0, colon) + ";";
}

// A CR or LF inside a value would start a header line of its own on the wire; it is made a
// line of its own here, so that what is sent is what the lines say.
std::vector<std::string> without_line_breaks(const std::vector<std::string>& lines) {
  std::vector<std::string> pieces;
  for (const std::string& line : lines) {
    std::string_view rest = line;
    while (!rest.empty()) {
      const auto end = std::min(rest.find_first_of("\r\n"), rest.size());
      if (end > 0) pieces.emplace_back(rest.substr(0, end));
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
    if (curl_slist* grown = curl_slist_append(list, line.c_str())) list = grown;
  };
  for (const std::string& line : lines) add(as_engine_line(line));
  for (std::string_view name : {"Accept", "Content-Type", "Expect"}) {
    if (!has_header(lines, name)) add(std::string(name) + ":");
  }
  return HeaderList(list);
}

// Tracks when a byte last moved, so that a stalled send or receive ends the transfer, and when
// the leg began, so that a connection that never stands ends at the connect limit.
struct Progress {
  Clock::time_point leg_start = Clock::now();
  Clock::time_point last_activity = leg_start;
  curl_off_t uploaded = 0;
  curl_off_t downloaded = 0;
  std::chrono::milliseconds connect_limit;
  std::chrono::milliseconds send_limit;
  std::chrono::milliseconds receive_limit;
  bool connect_timed_out = false;
  bool timed_out = false;
};

// Where a leg stands: connecting takes in the name lookup and the TCP connection; a handshake
// (TLS, or a proxy's tunnel) runs from there until the request can be sent.
enum class LegPhase { connecting, handshake, exchange };

LegPhase phase_of(CURL* curl) {
  curl_off_t pretransfer = 0;
  curl_easy_getinfo(curl, CURLINFO_PRETRANSFER_TIME_T, &pretransfer);
  if (pretransfer > 0) return LegPhase::exchange;
  // The engine's connect time waits for the TLS handshake as well, but it knows the peer's
  // address as soon as the TCP connection stands.
  char* address = nullptr;
  curl_easy_getinfo(curl, CURLINFO_PRIMARY_IP, &address);
  return address != nullptr && *address != '\0' ? LegPhase::handshake : LegPhase::connecting;
}

int status_code_of(std::string_view status_line) {
  const auto space = status_line.find(' ');
  if (space == std::string_view::npos || status_line.size() < space + 4) return 0;
  int code = 0;
  for (const char c : status_line.substr(space + 1, 3)) {
    if (c < '0' || c > '9') return 0;
    code = code * 10 + (c - '0');
  }
  return code;
}

// Sets the method of one leg; a redirect may set it again on the same handle, so every call
// starts from a plain GET.
void set_method_and_body(CURL* curl, const std::string& method, const ByteSet& body,
                         bool send_body) {
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  if (send_body) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS,
                     body.empty() ? "" : reinterpret_cast<const char*>(body.data()));
    if (method != "POST") curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  } else if (method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (method != "GET") {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
  }
}

void set_server_credentials(CURL* curl, const std::optional<HttpCredentials>& credentials) {
  curl_easy_setopt(curl, CURLOPT_HTTPAUTH,
                   static_cast<long>(credentials ? CURLAUTH_BASIC : CURLAUTH_NONE));
  curl_easy_setopt(curl, CURLOPT_USERNAME, credentials ? credentials->user.c_str() : nullptr);
  curl_easy_setopt(curl, CURLOPT_PASSWORD, credentials ? credentials->password.c_str() : nullptr);
}

// The caller's lines on a leg to another origin than the first URL's, and on every leg after
// it: a Referer names only that origin, as browsers send it by default, and the credential lines
// (Cookie, Authorization and Proxy-Authorization) stay behind.
std::vector<std::string> lines_for_other_origin(const std::vector<std::string>& lines,
                                                const std::string& first_origin) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    const std::string_view name = header_name(line);
    if (ascii_iequals(name, "Cookie") || ascii_iequals(name, "Authorization") ||
        ascii_iequals(name, "Proxy-Authorization")) {
      continue;
    }
    kept.push_back(ascii_iequals(name, "Referer")
                       ? line.substr(0, line.find(':')) + ": " + first_origin
                       : line);
  }
  return kept;
}

// Where a Location value leads from `base`; nullopt when it names no URL.
std::optional<std::string> resolve_location(const std::string& base, std::string_view location) {
  const CHandle<&curl_url_cleanup> parts(curl_url());
  const std::string target(location);
  if (!parts || curl_url_set(parts.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK ||
      curl_url_set(parts.get(), CURLUPART_URL, target.c_str(),
                   CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE) != CURLUE_OK) {
    return std::nullopt;
  }
  char* text = nullptr;
  if (curl_url_get(parts.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) return std::nullopt;
  std::string resolved = text;
  curl_free(text);
  return resolved;
}

// Whether a redirect turns the request into a GET without its body: a POST on 301 and 302, as
// browsers do, and every method but HEAD on 303. Otherwise the request is repeated as it was.
bool drops_body(int code, const std::string& method) {
  return (code == 303 && method != "HEAD") || ((code == 301 || code == 302) && method == "POST");
}

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && ascii_iequals(text.substr(0, prefix.size()), prefix);
}

void set_connection(CURL* curl, const HttpRequest& request, const std::string& proxy_url) {
  // An empty proxy also keeps the environment's proxy variables out.
  curl_easy_setopt(curl, CURLOPT_PROXY, proxy_url.c_str());
  if (request.proxy_credentials) {
    curl_easy_setopt(curl, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, request.proxy_credentials->user.c_str());
    curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, request.proxy_credentials->password.c_str());
  }
  set_server_credentials(curl, request.server_credentials);
  // The engine's own connect limit would take in the TLS handshake too. The progress check
  // holds the TCP connection to the connect limit and a handshake to the receive limit, so
  // the engine's is only an outer bound that those reach first.
  const auto outer_bound = request.connect_timeout + request.receive_timeout;
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::max<std::int64_t>(1, outer_bound.count())));
  const std::string& ca_file = platform_config().tls_ca_file;
  if (!ca_file.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, ca_file.c_str());
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (request.cookies != nullptr) {
    curl_easy_setopt(curl, CURLOPT_SHARE, request.cookies->native_handle());
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, "");  // turns the cookie engine on, reads no file
  }
}

HttpFailure failure_of(CURLcode code, const Progress& progress, LegPhase phase) {
  switch (code) {
    case CURLE_OK:
      return HttpFailure::none;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      return HttpFailure::cannot_connect;
    case CURLE_OPERATION_TIMEDOUT:
      // The connect time limit leaves the server unreached, like a refusal.
      return phase == LegPhase::connecting ? HttpFailure::cannot_connect : HttpFailure::timeout;
    case CURLE_ABORTED_BY_CALLBACK:
      if (progress.connect_timed_out) return HttpFailure::cannot_connect;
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
    case CURLE_WEIRD_SERVER_REPLY:
      return HttpFailure::bad_reply;
    case CURLE_UNSUPPORTED_PROTOCOL:
      // Once connected, only a reply that is not HTTP gives this.
      return phase == LegPhase::exchange ? HttpFailure::bad_reply : HttpFailure::other;
    default:
      return HttpFailure::other;
  }
}

}  // namespace

struct CookieStore::State {
  CHandle<&curl_share_cleanup> share;
  std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;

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
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  curl_share_setopt(share, CURLSHOPT_USERDATA, state_.get());
  curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &State::lock);
  curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &State::unlock);
}

CookieStore::~CookieStore() = default;

void* CookieStore::native_handle() const { return state_->share.get(); }

namespace {

// One request in flight: the options, the buffers the engine reads from, and what has
// arrived so far. Its address is handed to the engine, so it never moves.
//
// Redirects are followed here rather than by the engine, one leg per response: the engine
// would send every request after an HTTP/1.0 answer as HTTP/1.0, and would wait for a body
// after a HEAD that carries one.
class Transfer {
 public:
  explicit Transfer(const HttpRequest& request, bool stream);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Runs until the final response's headers are in, or the transfer ends.
  void wait_for_headers();
  void wait_for_end();
  // Runs until body bytes wait unread or the transfer ends; returns how many wait.
  std::size_t wait_for_body();
  std::size_t read(std::span<std::uint8_t> out);

  HttpResult& result() { return result_; }
  bool done() const { return done_; }

 private:
  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user);
  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user);
  static int on_progress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t upload_total,
                         curl_off_t uploaded);
  void configure();
  // False when the line ends the leg here (a HEAD that carried a body).
  bool header_line(std::string_view line);
  // At the end of a response's header block: whether the leg's answer is followed.
  void end_of_head();
  void finish_leg(CURLcode code);
  void start_next_leg();
  // One round of the engine's work, without waiting.
  void pump();
  // Waits until a socket is ready or the poll interval has passed.
  void wait();
  // Whether a leg to `url` is still at the first URL's origin, where what the caller gave for
  // it may go: no leg is, once the chain has left it, since the path back is another's choice.
  bool at_first_origin(const std::string& url) const;

  // The longest wait between looks at the time limits.
  static constexpr int kPollMs = 100;
  // A streamed body waits for its reader once this much is held: little enough that the
  // bytes are still in the processor's cache when the reader copies them out.
  static constexpr std::size_t kStreamHeld = 128 * 1024;

  HttpRequest request_;
  bool stream_;
  std::string url_;
  UrlOrigin first_origin_;
  bool left_first_origin_ = false;
  std::string method_;
  bool send_body_;
  std::string agent_;
  std::string proxy_url_;
  std::vector<std::string> header_lines_;
  HeaderList headers_;
  EasyHandle easy_;
  MultiHandle multi_;
  HttpResult result_;
  Progress progress_;
  int redirects_seen_ = 0;
  // The current response's header block has ended.
  bool head_complete_ = false;
  // The current leg's answer is a redirect that the next leg follows to next_url_.
  bool follows_ = false;
  std::string next_url_;
  // A redirect that is not followed although asked (too many, or to a refused scheme).
  bool redirect_refused_ = false;
  bool stopped_at_head_ = false;
  bool headers_done_ = false;
  bool done_ = false;
  bool paused_ = false;
};

Transfer::Transfer(const HttpRequest& request, bool stream)
    : request_(request),
      stream_(stream),
      url_(percent_escape(request.url, EscapeBytes::unsendable)),
      first_origin_(url_origin(url_)),
      method_(request.method),
      send_body_(request.send_body),
      agent_(without_cr_lf(request.agent)),
      proxy_url_(request.proxy ? "http://" + *request.proxy : std::string()),
      header_lines_(without_line_breaks(request.header_lines)),
      headers_(build_header_list(header_lines_)),
      easy_(curl_easy_init()),
      multi_(curl_multi_init()),
      progress_{.connect_limit = request.connect_timeout,
                .send_limit = request.send_timeout,
                .receive_limit = request.receive_timeout} {
  if (!easy_ || !multi_) {
    result_.failure = HttpFailure::other;
    done_ = true;
    return;
  }
  configure();
  curl_multi_add_handle(multi_.get(), easy_.get());
}

Transfer::~Transfer() {
  if (easy_ && multi_) curl_multi_remove_handle(multi_.get(), easy_.get());
}

void Transfer::configure() {
  CURL* curl = easy_.get();
  curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers_.get());
  if (!has_header(header_lines_, "User-Agent") && !agent_.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent_.c_str());
  }
  set_method_and_body(curl, method_, request_.body, send_body_);
  set_connection(curl, request_, proxy_url_);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, 256L * 1024);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::on_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

std::size_t Transfer::on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  transfer->progress_.last_activity = Clock::now();
  std::string_view line(data, size * count);
  if (line.ends_with('\n')) line.remove_suffix(1);
  if (line.ends_with('\r')) line.remove_suffix(1);
  return transfer->header_line(line) ? size * count : 0;
}

bool Transfer::header_line(std::string_view line) {
  if (line.starts_with("HTTP/")) {
    // A new response (after an interim 1xx) replaces the one before.
    result_.status_line = line;
    result_.header_lines.clear();
    result_.body.clear();
    head_complete_ = false;
    return true;
  }
  if (!line.empty()) {
    result_.header_lines.emplace_back(line);
    return true;
  }
  const int code = status_code_of(result_.status_line);
  if (code >= 100 && code < 200) return true;  // an interim answer; the real one follows
  head_complete_ = true;
  end_of_head();
  if (!follows_) headers_done_ = true;
  // The engine would wait for the body that a HEAD answer announces but never sends.
  stopped_at_head_ = send_body_ && method_ == "HEAD";
  return !stopped_at_head_;
}

void Transfer::end_of_head() {
  follows_ = false;
  const int code = status_code_of(result_.status_line);
  const bool redirect = code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
  const auto location = header_value(result_.header_lines, "Location");
  if (!request_.follow_redirects || !redirect || !location) return;
  const auto target = resolve_location(url_, *location);
  const std::string_view next = target ? std::string_view(*target) : std::string_view();
  const bool http = starts_with_ignoring_case(next, "http://");
  const bool allowed =
      (http || starts_with_ignoring_case(next, "https://")) &&
      !(http && request_.never_https_to_http && starts_with_ignoring_case(request_.url, "https:"));
  if (!allowed || redirects_seen_ >= request_.max_redirects) {
    redirect_refused_ = true;
    return;
  }
  const std::string target_url = percent_escape(next, EscapeBytes::unsendable);
  // A body is never sent again to another origin than the one it was given for: the redirect
  // is then the answer, as when redirects are not followed.
  const bool resends = !drops_body(code, method_) && send_body_ && !request_.body.empty();
  if (resends && !at_first_origin(target_url)) return;
  follows_ = true;
  next_url_ = target_url;
}

std::size_t Transfer::on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  transfer->progress_.last_activity = Clock::now();
  if (transfer->follows_) return size * count;  // a redirect's own body is nobody's
  if (transfer->stream_ && transfer->result_.body.size() >= kStreamHeld) {
    transfer->paused_ = true;
    return CURL_WRITEFUNC_PAUSE;
  }
  transfer->headers_done_ = true;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(data);
  transfer->result_.body.append(std::span(bytes, size * count));
  return size * count;
}

int Transfer::on_progress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t upload_total,
                          curl_off_t uploaded) {
  auto* transfer = static_cast<Transfer*>(user);
  Progress& progress = transfer->progress_;
  const auto now = Clock::now();
  const LegPhase phase = phase_of(transfer->easy_.get());
  if (phase == LegPhase::connecting) {
    progress.last_activity = now;
    if (now - progress.leg_start <= progress.connect_limit) return 0;
    progress.connect_timed_out = true;
    return 1;
  }
  // Time spent waiting for our own reader is no stall of the peer's.
  if (downloaded != progress.downloaded || uploaded != progress.uploaded || transfer->paused_) {
    progress.downloaded = downloaded;
    progress.uploaded = uploaded;
    progress.last_activity = now;
    return 0;
  }
  // A handshake waits for the peer's answer, and ends as a reply that never comes does.
  const bool sending = phase == LegPhase::exchange && upload_total > 0 && uploaded < upload_total;
  const auto limit = sending ? progress.send_limit : progress.receive_limit;
  if (now - progress.last_activity <= limit) return 0;
  progress.timed_out = true;
  return 1;
}

bool Transfer::at_first_origin(const std::string& url) const {
  return !left_first_origin_ && url_origin(url) == first_origin_;
}

void Transfer::start_next_leg() {
  CURL* curl = easy_.get();
  curl_multi_remove_handle(multi_.get(), curl);
  ++redirects_seen_;
  if (drops_body(status_code_of(result_.status_line), method_)) {
    method_ = "GET";
    send_body_ = false;
  }
  url_ = next_url_;
  curl_easy_setopt(curl, CURLOPT_URL, url_.c_str());
  set_method_and_body(curl, method_, request_.body, send_body_);
  // Credentials go to the host they were given for, never to where it sends us.
  const bool same_origin = at_first_origin(url_);
  if (!same_origin) left_first_origin_ = true;
  set_server_credentials(curl, same_origin ? request_.server_credentials : std::nullopt);
  HeaderList headers = build_header_list(
      same_origin ? header_lines_ : lines_for_other_origin(header_lines_, first_origin_.text));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
  headers_ = std::move(headers);
  follows_ = false;
  head_complete_ = false;
  stopped_at_head_ = false;
  progress_.downloaded = progress_.uploaded = 0;
  progress_.leg_start = progress_.last_activity = Clock::now();
  curl_multi_add_handle(multi_.get(), curl);
}

void Transfer::finish_leg(CURLcode code) {
  if (stopped_at_head_ && code == CURLE_WRITE_ERROR) code = CURLE_OK;
  if (code == CURLE_OK && follows_) {
    start_next_leg();
    return;
  }
  result_.failure = failure_of(code, progress_, phase_of(easy_.get()));
  if (result_.failure == HttpFailure::none && redirect_refused_) {
    result_.failure = HttpFailure::other;
  }
  if (!head_complete_) {
    // Only a whole header block is a response.
    result_.status_line.clear();
    result_.header_lines.clear();
    result_.body.clear();
  }
  done_ = true;
}

void Transfer::pump() {
  int running = 0;
  if (curl_multi_perform(multi_.get(), &running) != CURLM_OK) {
    result_.failure = HttpFailure::other;
    done_ = true;
    return;
  }
  const int legs_before = redirects_seen_;
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
    if (message->msg == CURLMSG_DONE) finish_leg(message->data.result);
  }
  if (!done_ && running == 0 && redirects_seen_ == legs_before) done_ = true;
}

void Transfer::wait() {
  int ready = 0;
  curl_multi_poll(multi_.get(), nullptr, 0, kPollMs, &ready);
  // Bytes moving count as activity even before the engine hands any of them out, as with a
  // header line arriving byte by byte.
  if (ready > 0) progress_.last_activity = Clock::now();
}

void Transfer::wait_for_headers() {
  while (!done_ && !headers_done_) {
    pump();
    if (!done_ && !headers_done_) wait();
  }
}

void Transfer::wait_for_end() {
  while (!done_) {
    if (paused_) {
      paused_ = false;
      curl_easy_pause(easy_.get(), CURLPAUSE_CONT);
    }
    pump();
    if (!done_) wait();
  }
}

std::size_t Transfer::wait_for_body() {
  while (result_.body.size() == 0 && !done_) {
    if (paused_) {
      paused_ = false;
      curl_easy_pause(easy_.get(), CURLPAUSE_CONT);
      continue;
    }
    pump();
    if (result_.body.size() == 0 && !done_ && !paused_) wait();
  }
  return result_.body.size();
}

std::size_t Transfer::read(std::span<std::uint8_t> out) {
  wait_for_body();
  return result_.body.read(out);
}

}  // namespace

struct HttpExchange::State {
  explicit State(const HttpRequest& request) : transfer(request, true) {}
  Transfer transfer;
};

HttpExchange::HttpExchange(const HttpRequest& request) {
  ensure_curl_initialised();
  state_ = std::make_unique<State>(request);
  state_->transfer.wait_for_headers();
}

HttpExchange::~HttpExchange() = default;

const std::string& HttpExchange::status_line() const {
  return state_->transfer.result().status_line;
}

const std::vector<std::string>& HttpExchange::header_lines() const {
  return state_->transfer.result().header_lines;
}

HttpFailure HttpExchange::failure() const { return state_->transfer.result().failure; }

std::size_t HttpExchange::available() { return state_->transfer.wait_for_body(); }

std::size_t HttpExchange::read(std::span<std::uint8_t> out) { return state_->transfer.read(out); }

HttpResult perform_http_request(const HttpRequest& request) {
  ensure_curl_initialised();
  Transfer transfer(request, false);
  transfer.wait_for_end();
  return std::move(transfer.result());
}

}  // namespace lilan::platform
