#include "state.h"

char Output[OUTPUT_SIZE];
char Path[dos::MAX_PATH];
char OPath[dos::MAX_PATH];
dos::InFile fp;
dos::OutFile ot;
dos::find_t DTA;
