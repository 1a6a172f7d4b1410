// A battle-pass task row of "data/bptask.csv": what advances the task, its goal, its score and
// whether it sits on the premium track. Immutable once read; owned by the registry. The pass and
// its tasks are built on top of it.
#pragma once

#include <string>

#include "src/model/world/Template.h"

class BPTaskTemplate : public Template
{
public:
    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    bool initWithDataLine(engine::Dictionary* data) override;

    const std::string& getDescription() const { return _description; }
    void setDescription(const std::string& value) { _description = value; }

    int _type = 1; // 1 to 9: the pass event that advances the task
    bool _need_pay = false;
    int _require_num = 1;
    int _score = 0;

private:
    std::string _description;
};
