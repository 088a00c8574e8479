"""Follows or blocks the store does not keep: those with a guest or an external account on
either side. Each is indexed both ways, so that a follower count is a look-up, not a walk over
every player's relations."""

_NONE = frozenset()


class RunRelations:
    def __init__(self):
        self._held = {}      # user id -> ids of the players he relates to
        self._holders = {}   # user id -> ids of the players who relate to him

    def held_by(self, user_id):
        """The ids the user relates to; not to be changed by the caller."""
        return self._held.get(user_id, _NONE)

    def holders(self, user_id):
        """How many relate to the user."""
        return len(self._holders.get(user_id, ()))

    def set(self, holder, target, on):
        if on:
            self._held.setdefault(holder, set()).add(target)
            self._holders.setdefault(target, set()).add(holder)
        else:
            _discard(self._held, holder, target)
            _discard(self._holders, target, holder)


def _discard(index, key, value):
    values = index.get(key)
    if values is not None:
        values.discard(value)
        if not values:
            del index[key]
