// The object that GoogleTest's precompiled headers are made with.
