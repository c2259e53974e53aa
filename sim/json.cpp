// JSON output; being written.
