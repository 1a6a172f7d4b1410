// A diary page: one row of "data/diary.csv" with its texts, the floors it may lie on, its chance
// and the page that must be owned before it. Immutable once read; owned by the registry. The
// player owns the pages it found; the floor generator asks which pages may lie on a floor.
#pragma once

#include <string>
#include <vector>

#include "src/model/world/Template.h"

class DiaryTemplate : public Template
{
public:
    using Super = Template;

    // The pages the current player may still find on that floor, in registry order; each carries
    // one reference for the caller, who releases them.
    static std::vector<DiaryTemplate*> findAppearDiariesWithFloor(int floor);

    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    bool initWithDataLine(engine::Dictionary* data) override;

    const std::string& getTitle() const { return _title; }
    void setTitle(const std::string& value) { _title = value; }
    const std::string& getContent() const { return _content; }
    void setContent(const std::string& value) { _content = value; }
    int getMinFloor() const { return _min_floor; }
    void setMinFloor(int value) { _min_floor = value; }
    int getMaxFloor() const { return _max_floor; }
    void setMaxFloor(int value) { _max_floor = value; }
    // Percent.
    float getPercent() const { return _percent; }
    void setPercent(float value) { _percent = value; }
    unsigned getPreDiary() const { return _pre_diary; }
    void setPreDiary(unsigned value) { _pre_diary = value; }

private:
    std::string _title;
    std::string _content;
    int _min_floor = 0;
    int _max_floor = 0;
    float _percent = 0;
    unsigned _pre_diary = 0;
};
