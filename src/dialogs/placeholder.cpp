// Filled as the dialogs layer grows.
