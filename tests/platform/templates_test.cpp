// Object templates and the scene file: hierarchy, field values, references, nesting, errors.
#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/json/FieldIO.h"
#include "support/ContentFixture.h"

namespace rl {

// A component with one field of every kind the binding handles, and what Awake saw.
class WiringTest : public Component {
    RL_COMPONENT(WiringTest)
    float speed = 0.f;
    int count = 0;
    std::string label;
    Vec3 offset{0.f};
    // The JSON gives the pointers below as path strings. The field's type decides what is taken
    // from the object found there: the object itself, its transform or its WiringTest.
    GameObject* target = nullptr;
    Transform* anchor = nullptr;
    WiringTest* partner = nullptr;
    std::vector<GameObject*> wheels;

    bool awakeSawPartner = false;
    // Starts at -1, unlike speed's default of 0, so a test can tell an Awake that never ran from
    // one that ran before the fields were filled.
    float awakeSawSpeed = -1.f;
    // Copies what is visible at this moment; looking at the fields after Instantiate could not
    // show whether they were set before or after Awake.
    void Awake() override {
        awakeSawPartner = partner != nullptr;
        awakeSawSpeed = speed;
    }
    template <class V>
    void Fields(V& v) {
        // The strings are the JSON keys. The two awakeSaw members are left out because they record
        // results and are not content.
        v("speed", speed);
        v("count", count);
        v("label", label);
        v("offset", offset);
        v("target", target);
        v("anchor", anchor);
        v("partner", partner);
        v("wheels", wheels);
    }
};
RL_REGISTER_COMPONENT(WiringTest)

namespace {

using TemplateLoad = test::ContentFixture;

// Reference paths start below the template's root, so "Body/Front Wheel" does not begin with
// "Bike", and an empty path means the root itself. The root refers to children that are listed
// after its components, so references can be resolved only once the whole hierarchy exists.
const char* kBike = R"({
  "name": "Bike", "tag": "Player", "layer": 3,
  "position": {"x": 1, "y": 2, "z": 3},
  "components": [
    {"type": "WiringTest", "speed": 12.5, "count": 2, "label": "rear", "offset": {"x": 0, "y": 0.5, "z": -1},
     "target": "Body/Front Wheel", "anchor": "Body", "partner": "Body", "wheels": ["Body/Front Wheel", "Rear"]}
  ],
  "children": [
    {"name": "Body", "rotation": {"x": 0, "y": 90, "z": 0},
     "components": [{"type": "WiringTest", "partner": "", "enabled": false}],
     "children": [{"name": "Front Wheel", "position": {"x": 0, "y": 0, "z": 1}}]},
    {"name": "Rear", "active": false}
  ]
})";

TEST_F(TemplateLoad, BuildsHierarchyWithFieldsAndReferencesBeforeAwake) {
    WriteTemplate("Game Play Object/Bike", kBike);
    Scene scene;
    GameObject* bike = Templates::Instantiate(scene, "Game Play Object/Bike", Vec3(0.f, 0.f, 10.f), IdentityQuat());
    ASSERT_TRUE(bike);
    EXPECT_EQ(bike->name(), "Bike");
    EXPECT_EQ(bike->tag(), "Player");
    EXPECT_EQ(bike->layer(), 3);
    EXPECT_EQ(bike->transform().position(), Vec3(0.f, 0.f, 10.f));  // the given pose wins over the template's

    auto* w = bike->GetComponent<WiringTest>();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->speed, 12.5f);
    EXPECT_EQ(w->count, 2);
    EXPECT_EQ(w->label, "rear");
    EXPECT_EQ(w->offset, Vec3(0.f, 0.5f, -1.f));
    GameObject* body = &bike->transform().Find("Body")->gameObject();
    GameObject* front = &bike->transform().Find("Body/Front Wheel")->gameObject();
    EXPECT_EQ(w->target, front);
    EXPECT_EQ(w->anchor, &body->transform());
    // The path names the object Body, but the field is a component pointer, so it receives the
    // WiringTest on that object.
    EXPECT_EQ(w->partner, body->GetComponent<WiringTest>());
    // Fatal on failure, since the lines below index the second wheel.
    ASSERT_EQ(w->wheels.size(), 2u);
    EXPECT_EQ(w->wheels[1]->name(), "Rear");
    EXPECT_TRUE(w->awakeSawPartner);  // every reference was in place when Awake ran
    EXPECT_EQ(w->awakeSawSpeed, 12.5f);

    auto* bodyWiring = body->GetComponent<WiringTest>();
    EXPECT_FALSE(bodyWiring->enabled());
    EXPECT_EQ(bodyWiring->partner, w);  // "" is the template's root
    EXPECT_FALSE(w->wheels[1]->activeSelf());
    // Child poses are local: the front wheel sits 1 m along the body's turned forward axis.
    const Vec3 p = front->transform().position();
    // Body is turned 90 degrees about y, which takes the wheel's local (0, 0, 1) to (1, 0, 0).
    // Added to the root at (0, 0, 10), that gives (1, 0, 10). The tolerance absorbs the rounding
    // of the rotation.
    EXPECT_NEAR(p.x, 1.f, 1e-5f);
    EXPECT_NEAR(p.z, 10.f, 1e-5f);
}

TEST_F(TemplateLoad, EachInstanceIsSeparateAndNestedTemplatesResolveInside) {
    // "Hub" is relative to the wheel's own root. Bike2 has no direct child of that name, so
    // resolving from the outer root would find nothing.
    WriteTemplate("Parts/Wheel", R"({"name":"Wheel","components":[{"type":"WiringTest","anchor":"Hub"}],
                                      "children":[{"name":"Hub"}]})");
    // The name and position given beside "template" replace those of the nested root, which lets
    // one wheel template appear twice under different names.
    WriteTemplate("Bike2", R"({"name":"Bike2","children":[
        {"template":"Parts/Wheel","name":"Front","position":{"x":0,"y":0,"z":1}},
        {"template":"Parts/Wheel","name":"Rear"}]})");
    Scene scene;
    GameObject* a = Templates::Instantiate(scene, "Bike2");
    GameObject* b = Templates::Instantiate(scene, "Bike2");
    ASSERT_TRUE(a && b);
    Transform* front = a->transform().Find("Front");
    ASSERT_TRUE(front);
    EXPECT_EQ(front->localPosition(), Vec3(0.f, 0.f, 1.f));
    EXPECT_EQ(front->gameObject().GetComponent<WiringTest>()->anchor, front->Find("Hub"));
    // Both instances have the same paths, but they must not share objects.
    EXPECT_NE(b->transform().Find("Rear/Hub"), a->transform().Find("Rear/Hub"));
    // Each bike is one root plus two wheels with a hub each, so 5 objects, and 10 for both.
    EXPECT_EQ(scene.objectCount(), 2 * (1 + 2 * 2));
}

TEST_F(TemplateLoad, SceneFileReferencesAcrossRoots) {
    // In a scene file a path begins with the name of a root object, so Controller can reach into
    // Canvas, and "Controller" leads back to the component's own object.
    WriteScene("main", R"({"objects":[
        {"name":"Canvas","children":[{"name":"Timer"}]},
        {"name":"Controller","components":[{"type":"WiringTest","target":"Canvas/Timer","partner":"Controller"}]}]})");
    Scene scene;
    ASSERT_TRUE(Templates::LoadScene(scene, "main"));
    auto* w = scene.Find("Controller")->GetComponent<WiringTest>();
    EXPECT_EQ(w->target, scene.Find("Canvas/Timer"));
    EXPECT_EQ(w->partner, w);
}

struct BadTemplate {
    const char* name;
    const char* text;
    const char* expected;
    // False where the text gives no usable root object; true where only a part inside it is bad
    // and the rest is still built.
    bool yieldsObject;
};

class TemplateFailure : public test::ContentFixture, public ::testing::WithParamInterface<BadTemplate> {};

TEST_P(TemplateFailure, ReportsAndGoesOn) {
    // The self_nesting case refers to this name, so the file has to be called "Bad".
    WriteTemplate("Bad", GetParam().text);
    Scene scene;
    LogCapture log;
    GameObject* o = Templates::Instantiate(scene, "Bad");
    EXPECT_EQ(o != nullptr, GetParam().yieldsObject);
    // Exactly one error, also for self_nesting, where the levels above the depth limit do not each
    // add their own.
    EXPECT_EQ(log.errorCount(), 1);
    EXPECT_TRUE(log.contains(GetParam().expected)) << (log.lines().empty() ? "" : log.lines().front().text);
    scene.Tick(0.02f);  // and the scene runs on
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateFailure,
    ::testing::Values(
        BadTemplate{"malformed", "{\"name\": \"x\",\n  \"components\": [}", "Bad.json: parse error at line 2, column", false},
        BadTemplate{"not_an_object", "[1,2]", "a template must be one object", false},
        BadTemplate{"unknown_component", R"({"components":[{"type":"NoSuchThing"}]})", "unknown component type \"NoSuchThing\"", true},
        BadTemplate{"bad_reference", R"({"components":[{"type":"WiringTest","target":"Nowhere"}]})", "no object at \"Nowhere\"", true},
        BadTemplate{"wrong_field_type", R"({"components":[{"type":"WiringTest","speed":"fast"}]})", "field", true},
        BadTemplate{"self_nesting", R"({"children":[{"template":"Bad"}]})", "nests too deeply", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TemplateLoad, MissingTemplateYieldsNone) {
    Scene scene;
    LogCapture log;
    EXPECT_EQ(Templates::Instantiate(scene, "Nope/Nothing"), nullptr);
    EXPECT_TRUE(log.contains("template \"Nope/Nothing\" not found"));
    // The failed call leaves no empty root object behind in the scene.
    EXPECT_EQ(scene.objectCount(), 0);
}

}  // namespace
}  // namespace rl
