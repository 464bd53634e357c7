#include "program/program.h"

namespace vnk {

Program::Program(const PlatformServices& services) : Context(services) {}

}  // namespace vnk
