// Points the program's settings at the stand-in services in this process: their endpoints,
// the credentials they accept, and their certificate as the CA to trust.
#pragma once

namespace lilan::tools {

class StandInServices;

void use_stand_in_services(const StandInServices& services);

}  // namespace lilan::tools
