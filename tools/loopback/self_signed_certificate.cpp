#include "loopback/self_signed_certificate.h"

#include <stdexcept>

#include "loopback/child_process.h"

namespace lilan::tools {

// An EC key is quick to make, so every process can afford a fresh one. It names localhost as
// well, so that a test can reach a server under a second origin.
SelfSignedCertificate::SelfSignedCertificate() {
  const ProgramResult made =
      run_program({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                   "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                   "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout", key_.string(),
                   "-out", certificate_.string()});
  if (made.exit_status != 0 || !std::filesystem::exists(certificate_)) {
    throw std::runtime_error("openssl could not make a certificate");
  }
}

}  // namespace lilan::tools
