LINE  5
