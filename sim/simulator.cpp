// The simulator; being written.
