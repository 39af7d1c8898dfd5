namespace prim { int placeholder() { return 0; } }
