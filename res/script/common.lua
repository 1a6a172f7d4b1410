-- The answers of the boxes and talk lines that the scripts open. The game calls OnMessageEnd when a
-- confirm box that a script opened closes (1 confirmed, 0 cancelled) and OnDialogEnd when a talk
-- line ends (0, or the number of the chosen answer). A script that waits for the answer leaves its
-- handler in common.on_message_end or common.on_dialog_end; the handler is taken once.

common = common or {}

local function take(name)
    local handler = common[name]
    common[name] = nil
    return handler
end

function OnMessageEnd(confirmed)
    local handler = take("on_message_end")
    if handler then
        handler(confirmed == 1)
    end
end

function OnDialogEnd(selection)
    local handler = take("on_dialog_end")
    if handler then
        handler(selection)
    end
end
