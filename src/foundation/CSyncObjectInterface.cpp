/*
 * Gives the interface its virtual destructor out of line.
 */
#include "foundation/CSyncObjectInterface.h"

CSyncObjectInterface::~CSyncObjectInterface() = default;
