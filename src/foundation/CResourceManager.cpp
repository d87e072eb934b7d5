/*
 * Gives the marker base its virtual destructor out of line.
 */
#include "foundation/CResourceManager.h"

CResourceManager::~CResourceManager() = default;
