#pragma once
// The check of a whole parameter set against its parameters' definitions, made before the set
// goes to a device. The editors let nothing outside a definition in, but a configuration file
// or a device may hold any register words: a node address of 0 (the broadcast address), a list
// value that no entry of the list carries, a key of the wrong length. Such a set still loads
// and shows, with those rows marked; it is not written until they are put right.
//
// Inside its definition means, by kind: a number within the row's limits; a list value that is
// an entry of the row's list (as the choice editor offers them); a text that passes the typing
// rule of its kind, in valid UTF-8; a channel set of channel numbers the row offers, none
// twice. Captions, read-only rows and command rows are not part of a device write; IPv4
// addresses, 128-bit keys, MAC addresses and versions have no word pattern outside their
// definition.

#include <vector>

class CDevInterface;
class CParInterface;

bool IsValueAllowed(const CParInterface& parameter);

// The indexes of the parameters whose values are not allowed, in table order.
std::vector<int> FindDisallowedValues(const CDevInterface& set);

// Throws CPrivateException "valueerr" naming every parameter whose value is not allowed, with
// that value as stored, when there is any.
void CheckParameterValues(const CDevInterface& set);
