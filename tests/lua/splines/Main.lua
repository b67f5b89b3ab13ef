-- Point objects, splines, gears and distortion meshes from scripts: fields
-- and defaults, the spline queries on a scene file's rail, a gear moving a
-- sibling, a mesh rebuilding its points when its grid changes.
local V = Velk

local function near(a, b)
    return math.abs(a - b) < 0.001
end

-- Point objects and mesh points.
local holder = V.Visual:new_local()
holder.size = V.Vector2(200, 100)
local p = V.PointObject:new()
assert(p.position.x == 0 and p.anchor.y == 0)
p.position = V.Vector2(10, 0)
p.anchor = V.Vector2(0.5, 0.5)
holder.actors:Add(p)
local at = p:CalcPositionInContainer()
assert(at.x == 110 and at.y == 50, at.x .. " " .. at.y)
-- A copy: changing it leaves the point as it is.
local anchor = p.anchor
anchor.x = 7
assert(p.anchor.x == 0.5)

local m = V.MeshPoint:new_local()
assert(m.color.a == 255 and m.color.r == 255 and m.UV.x == 0)
m.UV = V.Vector2(0.25, 1)
m.color = V.Color(255, 16, 32, 48)
assert(m.UV.x == 0.25 and m.UV.y == 1 and m.color.g == 32)
assert(m:IsKindOf("Velk::PointObject"))

-- The rail: (0, 0) - (100, 0) straight, then a curve to (100, 100).
local track = V.CreateSceneFromFile("Scenes/Track.scene")
local rail = track:FindChild("rail")
assert(rail.className == "Velk::Spline")
assert(rail.actors:Get(0).className == "Velk::SplinePoint")
assert(rail:CalcLength() == 200)
local point = rail:CalcPoint(50)
assert(point.x == 50 and point.y == 0)
assert(rail:CalcPoint(-1).x == 0 and rail:CalcPoint(250).y == 100)
assert(near(rail:CalcOffset(V.Vector2(30, -5)), 30))
-- Tangents along the path straighten the curve's end.
local bent = rail:CalcPoint(150)
rail:AdjustTangents()
local smoothed = rail:CalcPoint(150)
assert(near(bent.x, 100) and not near(smoothed.x, bent.x), bent.x .. " " .. smoothed.x)

-- The gear puts the car three quarters along, in the track's coordinates.
local gear = track:FindChild("gear")
assert(gear.className == "Velk::Gear" and gear.splineName == "rail" and gear.widgetName == "car")
assert(gear.splineOffset == 0.75)
track:Update(0)
local car = track:FindChild("car")
local expected = rail:CalcPoint(150)
assert(near(car.position.x, expected.x + 10) and near(car.position.y, expected.y + 20),
    car.position.x .. " " .. car.position.y)
-- A gear made by the script, naming nothing: nothing moves.
local idle = V.Gear:new()
idle.splineName = "nothing"
idle.widgetName = "car"
idle.splineOffset = 0.5
track.actors:Add(idle)
car.position = V.Vector2(1, 2)
idle:Update(0)
assert(car.position.x == 1 and car.position.y == 2)

-- A mesh: 2 x 2 cells of 9 points; 3 rows make 12 fresh points.
local mesh = V.DistortionMesh:new_local()
assert(mesh.numRows == 2 and mesh.numCols == 2 and mesh.texturePath == "")
assert(mesh.actors.count == 9 and mesh.actors:Get(5).name == "1;2")
local corner = mesh.actors:Get(5)
assert(corner.className == "Velk::MeshPoint" and corner.UV.x == 1 and corner.anchor.y == 0.5)
mesh.numRows = 3
assert(mesh.actors.count == 12 and mesh.actors:Get(11).name == "3;2")
mesh.texturePath = "grid.png"
assert(mesh.texturePath == "grid.png")

track:delete()
Print("splines ok\n")
