// Filled as the document layer grows.
