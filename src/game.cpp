// The game library: the model and control units are linked from this library into the host and the
// tests. This unit holds nothing of its own.
