-- Never runs: the damaged contents.dat beside it stops the runner first.
Print("never")
