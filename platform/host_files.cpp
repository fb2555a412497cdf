/*
 * Gathers the host's file functions into one table.
 */
#include "through.h"

#include "host.h"

namespace dos {

// Positional: the three writes share a signature, so swaps would compile.
const FileCalls host_files = {host::read,      host::write,    host::write_behind,
                              host::write_text, host::identify, host::close};

}  // namespace dos
