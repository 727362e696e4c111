/*
 * Holds the interface's one out-of-line destructor, which every implementing editor's destructor
 * calls.
 */
#include "documenttable.h"

DocumentTable::~DocumentTable() = default;
