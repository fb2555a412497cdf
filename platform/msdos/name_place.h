// Where this host found a listing's name (host::NameState).
#pragma once

namespace dos::host {

// Nothing: DOS is asked by the path itself each time.
struct NamePlace {};

}  // namespace dos::host
