-- Nothing but the start: the runner's own work up to the first script line.
Print("started")
