/*
 * Removes a dying observer from the list of every observable it joined, so no observable keeps a
 * dangling pointer to it.
 */
#include "foundation/CObserver.h"

#include "foundation/CObservable.h"

#include <algorithm>

CObserver::~CObserver()
{
    for (CObservable* observable : m_observables)
        observable->ForgetObserver(this);
}

void CObserver::ForgetObservable(const CObservable* observable)
{
    std::erase(m_observables, observable);
}
