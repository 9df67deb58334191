// Serves one large body on 127.0.0.1 for the request routines' timing script: prints its port,
// then answers GET /body with the given number of MiB until it is killed.
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const std::size_t mebibytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 64;
  const std::string body(mebibytes * 1024 * 1024, 'x');
  httplib::Server server;
  server.Get("/body", [&body](const httplib::Request&, httplib::Response& response) {
    response.set_content(body, "application/octet-stream");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::printf("%d\n", port);
  std::fflush(stdout);
  return server.listen_after_bind() ? 0 : 1;
}
