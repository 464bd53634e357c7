/*
 * The base context is built first, since the nodelist session takes fs from it.
 */
#include "program/program.h"

namespace vnk {

Program::Program(const PlatformServices& services) : Context(services), nodelist(fs) {}

}  // namespace vnk
