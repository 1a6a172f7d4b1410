// The base of every template: one immutable row of a shipped data table, read once at start-up and
// shared by reference counting between the entity registry (which owns it from loading to clean-up)
// and whoever looks it up. A template never changes after its row has been read and never refers
// to live entities.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ref.h"
#include "engine/value.h"

class Template : public engine::Ref
{
public:
    Template() = default;
    ~Template() override = default;

    // The class name; every subclass returns its own.
    virtual std::string realType() const;
    // True for the name of this class or of any base template class (exact, case-sensitive).
    // A subclass tests its own name first and then asks its base.
    virtual bool isTypeOf(const std::string& name) const;
    // Reads the template id from "ID", else from "id"; true when the id is not 0.
    virtual bool initWithDataLine(engine::Dictionary* data);
    // Another kind of record; the base accepts it and reads nothing.
    virtual bool initWithData(engine::Dictionary* data);

    unsigned getID() const { return _id; }

protected:
    unsigned _id = 0;
};

// A number read from a data row, a saved record or a script answer, kept within its documented
// range: a value outside it is clamped and logged as broken data, naming what it is.
int clampReadValue(const std::string& what, int64_t value, int low, int high);
