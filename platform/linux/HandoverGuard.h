// The single-copy guard across the launcher's own update.
//
// The copy that holds the guard (the runtime folder's lock file, or the
// abstract socket) hands its descriptor to the new program it starts: a
// flock belongs to the open file, and an abstract name to the socket, so
// the inherited descriptor holds the very same guard, and the name is never
// free while the programs swap. The new copy adopts it as its own
// (OpenNamedObject), and a third start during the swap finds the name taken.
#pragma once

namespace platform::linux_os {

// The guard's descriptor while this copy holds it; -1 when it holds none.
void SetGuardDescriptor(int fd);
void ClearGuardDescriptor(int fd);
int GuardDescriptor();

// The guard went to a new copy: the holder leaves the socket path on which
// it answered calls to the new copy, which answers on it from now on.
void MarkGuardHandedOver();
bool GuardHandedOver();

// In a copy started by a hand-over: the guard's descriptor it inherited,
// handed out once; -1 when there is none.
int TakeInheritedGuard();
void SetInheritedGuard(int fd);

}  // namespace platform::linux_os
