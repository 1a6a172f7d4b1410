// The main job's steps of the asset-change log and the play-time report against the game server:
// the log goes up in batches until the server has confirmed every record, and the play-time
// report is sent and its answer read. Each step prints what it did; nothing here ends the game.
// Both need the controller's player with its role id and a server address.
#pragma once

namespace bill_session
{

// Sends the log's batches, each awaited, until the log is empty; false when a batch cannot go
// out (no role id or no network) or the server stops confirming.
bool uploadAssetLog();
// Sends the play-time report and awaits its answer; false when none came. The answer itself goes
// to the controller's handler as in the game.
bool reportPlayTime();

} // namespace bill_session
