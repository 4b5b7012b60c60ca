// The game library is empty until the first game sources land.
