// Filled in as this capability is built.
