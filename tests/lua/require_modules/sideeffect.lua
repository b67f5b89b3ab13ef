sideEffectRan = true
