// Filled as the shell layer grows.
