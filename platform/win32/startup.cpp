// The start-up code hands each command-line argument over as typed: a
// pattern is the program's to expand, as on DOS, not the C runtime's.
extern "C" {
int _dowildcard = 0;
}
