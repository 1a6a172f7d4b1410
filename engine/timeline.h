// The timeline manager of one layout document: the document's named timelines (duration, the
// timeline chained after it, callback keyframes) and, per animated node, the property keyframes of
// each timeline. Running a timeline sets every animated property to its first keyframe (or back to
// the value the layout gave it, when this timeline does not animate it) and then tweens from
// keyframe to keyframe with actions on the nodes, while a sequence on the document's root calls the
// callbacks at their times and ends the timeline at its duration. So a timeline advances only while
// its nodes run in the scene. Animated properties: "position", "scale", "skew" ([x, y]),
// "rotation", "opacity" (a number), "color" ([r, g, b]), "visible" (a bool) and "displayFrame" (a
// sprite-frame name); visibility and frames change at their keyframes, the rest is eased between
// them ("linear", "instant", "in", "out", "inout" with a rate, "backin", "backout", "backinout").
// The manager holds the animated nodes below the root, not the root itself.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/ref.h"

namespace engine
{

class Node;

class TimelineManager : public Ref
{
public:
    static const int ACTION_TAG = 0x54494d45;

    using Callback = std::function<void(const std::string& name)>;
    struct CallbackKey {
        float time = 0;
        std::string name;
        std::string target; // "root" or "owner"
        Callback function; // empty when nothing resolved the name
    };
    struct Timeline {
        std::string name;
        float duration = 0;
        std::string next;
        std::vector<CallbackKey> callbacks;
    };
    struct Keyframe {
        float time = 0;
        std::vector<float> numbers;
        std::string text;
        std::string easing = "linear";
        float rate = 1;
    };

    static TimelineManager* create();
    ~TimelineManager() override;

    void setRootNode(Node* root) { _root = root; }
    Node* getRootNode() const { return _root; }
    const std::string& getDocumentName() const { return _document; }
    void setDocumentName(const std::string& name) { _document = name; }

    void addTimeline(const Timeline& timeline);
    // The keyframes of one property of a node in one timeline (sorted by time here). The value the
    // node has now is kept as the property's base value.
    void addTrack(
        Node* node, const std::string& timeline, const std::string& property, const std::vector<Keyframe>& keys);
    static bool isAnimatedProperty(const std::string& property);
    void forEachCallback(const std::function<void(CallbackKey&)>& f);

    std::vector<std::string> getTimelineNames() const;
    std::size_t getTimelineCount() const { return _timelines.size(); }
    bool hasTimeline(const std::string& name) const { return find(name) != nullptr; }
    // The duration of a timeline; -1 when there is none of that name.
    float getTimelineDuration(const std::string& name) const;
    void setAutoPlayTimeline(const std::string& name) { _autoplay = name; }
    const std::string& getAutoPlayTimeline() const { return _autoplay; }

    // Starts a timeline from its beginning (tween: the blend time, not used); false when unknown.
    bool runTimeline(const std::string& name, float tween = 0);
    bool runTimelineByIndex(int index, float tween = 0);
    // Stops the running timeline where it is.
    void stopTimeline();
    // "" while none runs (also once the root's actions were stopped from outside).
    const std::string& getRunningTimelineName() const;
    const std::string& getLastCompletedTimelineName() const { return _last_completed; }
    // Called with the name of every timeline that reaches its end.
    void setCompletedListener(const Callback& listener) { _on_completed = listener; }

private:
    struct Track {
        std::map<std::string, std::vector<Keyframe>> keys; // by timeline
        Keyframe base;
    };
    struct Animated {
        Node* node;
        std::map<std::string, Track> properties;
    };
    const Timeline* find(const std::string& name) const;
    void completed(const std::string& name);

    Node* _root = nullptr;
    std::string _document;
    std::vector<Timeline> _timelines;
    // The place of each timeline in _timelines, by name.
    std::unordered_map<std::string, std::size_t> _timeline_places;
    std::vector<Animated> _animated;
    std::string _autoplay;
    std::string _running;
    std::string _last_completed;
    Callback _on_completed;
};

} // namespace engine
