// Training sample for the prediction caches: a build script.
plugins {
    id("com.android.library")
    kotlin("android")
    `maven-publish`
}

group = "org.example"
version = "1.2.0"

val kotlinVersion: String by project
val isCi = System.getenv("CI") != null

android {
    namespace = "org.example.ui"
    compileSdk = 34

    defaultConfig {
        minSdk = 23
        targetSdk = 34
        testInstrumentationRunner = "androidx.test.runner.AndroidJUnitRunner"
        consumerProguardFiles("consumer-rules.pro")
    }

    buildTypes {
        release {
            isMinifyEnabled = false
            proguardFiles(getDefaultProguardFile("proguard-android-optimize.txt"), "proguard-rules.pro")
        }
    }

    compileOptions {
        sourceCompatibility = JavaVersion.VERSION_17
        targetCompatibility = JavaVersion.VERSION_17
    }
}

dependencies {
    implementation("org.jetbrains.kotlinx:kotlinx-coroutines-android:1.7.3")
    implementation("androidx.core:core-ktx:1.12.0")
    testImplementation("junit:junit:4.13.2")
    if (isCi) {
        testImplementation(kotlin("test"))
    }
}

tasks.register("printVersion") {
    doLast {
        println("version: $version")
    }
}

tasks.withType<Test>().configureEach {
    maxParallelForks = (Runtime.getRuntime().availableProcessors() / 2).coerceAtLeast(1)
    useJUnit()
}
