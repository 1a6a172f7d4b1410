#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform float f_rate;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord) * v_fragmentColor;
    float g = dot(c.rgb, vec3(0.299, 0.587, 0.114));
    gl_FragColor = vec4(mix(c.rgb, vec3(g), f_rate), c.a);
}
