local app = Velk.Application:GetInstance()
app:Startup()
app:MainLoop()
