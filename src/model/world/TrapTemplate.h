// The kind of a floor trap, one row of "data/trap.csv": the scene layer that draws it, its layout
// file, its placement chance, its firing period, the tiles one instance covers and where its
// instances appear relative to a placement spot. Read-only after loading; the tower scene places
// and runs the traps, this class never touches the floor.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "src/model/world/Template.h"

enum TowerLayer : int {
    TOWER_LAYER_TILE = 1,
    TOWER_LAYER_ORNA = 2,
    TOWER_LAYER_UNIT = 3,
};

// A covered tile relative to the appear position; mark 0 accepts any tile.
struct TrapCell {
    int col = 0;
    int row = 0;
    int mark = 0;
};

// One instance relative to the placement spot, with its start delay in seconds.
struct TrapAppear {
    int col = 0;
    int row = 0;
    float delay = 0.0f;
};

class TrapTemplate : public Template
{
public:
    TrapTemplate() = default;
    ~TrapTemplate() override = default;

    std::string realType() const override;
    bool isTypeOf(const std::string& name) const override;
    bool initWithDataLine(engine::Dictionary* data) override;

    // The placement chance, 0 to 1.
    virtual float getRate() const { return _rate; }
    virtual void setRate(float rate) { _rate = rate; }
    virtual float getPeriod() const { return _period; }
    virtual void setPeriod(float period) { _period = period; }
    virtual TowerLayer getLayer() const { return _layer; }
    virtual void setLayer(TowerLayer layer) { _layer = layer; }
    virtual const std::string& getFileName() const { return _file_name; }
    virtual void setFileName(const std::string& name) { _file_name = name; }

    const std::vector<TrapCell>& getCells() const { return _cells; }
    const std::vector<TrapAppear>& getAppear() const { return _appear; }
    // Call f with each element in order while it returns true.
    void forEachCell(const std::function<bool(const TrapCell&)>& f) const;
    void forEachAppear(const std::function<bool(const TrapAppear&)>& f) const;

private:
    TowerLayer _layer = TOWER_LAYER_TILE;
    float _rate = 0.0f;
    float _period = 0.0f;
    std::string _file_name;
    std::vector<TrapCell> _cells;
    std::vector<TrapAppear> _appear;
};
