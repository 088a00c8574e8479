// A part of the lobby that the lobby's one lifecycle loop tells of each event of its life
// (CVornMenuState::TellFeatures): a feature acts on the event itself, so that a new point of
// the lobby's life is one more call of the loop, not a visit to each feature.
#pragma once

// The events, in the order of a session's life.
enum eLOBBY_LIFECYCLE
{
    LIFECYCLE_MATCH_STARTS,          // the game server started the match
    LIFECYCLE_GAME_CONNECTION_ENDS,  // after a match, or before its start: the pairing is over
    LIFECYCLE_LOBBY_CONNECTION_ENDS, // a logout, another account's login, a lost connection
    LIFECYCLE_ACCOUNT_ENDS,          // a logout, also the one before another account's login
    LIFECYCLE_LAYOUT_RELOADED        // a new screen size or theme: the new tree shows what the old one did
};

class IVornLobbyFeature
{
public:
    virtual ~IVornLobbyFeature() = default;
    virtual void OnLifecycle(eLOBBY_LIFECYCLE eEvent) = 0;
};
