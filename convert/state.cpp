/*
 * Defines the one set of objects that state.h declares.
 */
#include "state.h"

char Output[OUTPUT_SIZE];
char Path[VERPAT_SIZE];
char OPath[VERPAT_SIZE];
dos::InFile fp;
dos::OutFile ot;
dos::find_t DTA;
