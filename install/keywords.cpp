// The keyword table (placeholder until the engine lands).
