"""Follows or blocks the store does not keep: those with a guest or an external account on
either side, whose user id is that one login's own. Each is indexed both ways, so that a
follower count is a look-up and the end of a login takes every relation it is a side of."""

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

    def end(self, user_id):
        """Every relation of the user, held by him or held to him, is gone."""
        for target in list(self.held_by(user_id)):
            self.set(user_id, target, False)
        for holder in list(self._holders.get(user_id, ())):
            self.set(holder, user_id, False)


def _discard(index, key, value):
    values = index.get(key)
    if values is not None:
        values.discard(value)
        if not values:
            del index[key]
