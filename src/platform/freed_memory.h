#pragma once
// Giving freed memory back to the system. The C library keeps what the
// program frees for its later allocations, and a thread may allocate from a
// pool of its own: what a short-lived worker allocated and somebody freed stays
// with the process, pool by pool, until one of them needs it again. After a big
// release (an emptied folder of many items) the program hands it back at once,
// so that its size follows what it holds.

// Hands every free page of every pool back to the system. It takes each
// pool's lock in turn while it works (some 30 ms per 100 MB handed back), so
// call it on a worker thread. Does nothing where the C library cannot.
void ReturnFreedMemory();

// The process's resident size (VmRSS) in KiB; 0 when /proc cannot tell.
long ResidentKib();
